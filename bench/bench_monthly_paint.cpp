// Times the monthly reports as the user waits for them: from the click on 客户报表 (帐户报表) to the
// first page of the preview painted, with the program started as it starts (its folder holding the
// books or naming the server, the main window shown, signed in as 总经理), against the engine at its
// best for the same figures: the fastest single statement giving every customer's (account's) five
// figures, measured in the same run. Each engine's program runs in a process of its own, started
// as the program starts. Times are the best of several clicks after a warm-up, as CPU time (the
// program's process, and with the books on a server of this machine the server's processes too)
// and as wall-clock time. Each click is also paired with a run of the bound just before it, and
// the median of the pairs' ratios decides: on a shared machine whose speed changes for minutes at
// a time, two runs side by side are under the same load, the best of each need not be. The two runs
// of a pair are also on the same processor (PinForPair), the pairs taking the processors in turn.
//
// usage: kestrel_bench_monthly_paint PATH-OF-A-LARGE-Kestrel.mdb [CONNECTION-STRING]
//   kestrel_makebenchdb writes the file; the server's database holds a copy of it
//   (kestrel_copybooks FILE postgresql:CONNECTION-STRING)
#include "BenchMonthly.h"
#include "BenchPaint.h"
#include "BenchServer.h"
#include "BenchSqlite.h"
#include "BenchTiming.h"
#include "app/Forms.h"
#include "foundation/IniFile.h"
#include "foundation/PublicFunction.h"
#include "foundation/ShareDM.h"
#include "foundation/Startup.h"
#include "kit/ErrorHandler.h"
#include "kit/Prompts.h"
#include "kit/report/ReportEngine.h"
#include "kit/report/ReportPreview.h"
#include "mainwindow/MainForm.h"
#include "signin/LoginForm.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <ctime>
#include <functional>
#include <libpq-fe.h>
#include <map>
#include <memory>
#include <vector>

namespace {

QTextStream out(stdout);

// After one warm-up; a median of nine pairs is not moved by a slow phase of the machine that
// catches a few of them.
constexpr int Clicks = 9;

QString LoadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly)
               ? QString::fromLatin1(file.readLine()).section(QLatin1Char(' '), 0, 2)
               : QStringLiteral("unknown");
}

double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// ---- The program, in a process of its own

// The program's own application, telling when a page of a report preview has been painted.
class PaintClock : public KestrelApplication {
public:
    using KestrelApplication::KestrelApplication;
    std::function<void(QWidget* pages)> PreviewPainted;

    bool notify(QObject* receiver, QEvent* event) override {
        const bool paint = event->type() == QEvent::Paint;
        const bool result = KestrelApplication::notify(receiver, event);
        if (paint && PreviewPainted) {
            auto* widget = qobject_cast<QWidget*>(receiver);
            if (widget && qobject_cast<PreviewPages*>(widget->parentWidget()))
                PreviewPainted(widget->parentWidget());
        }
        return result;
    }
};

// The texts of every page of a prepared report, in a digest: the same digest, the same report.
quint64 PagesDigest(const PreparedReport& report) {
    Digest digest;
    for (int page = 0; page < report.PageCount(); ++page) {
        report.ForEachItem(page, [&](const ReportItem&, const QRectF& place, const QString& text) {
            const QByteArray bytes = text.toUtf8();
            digest.Text(bytes.constData(), bytes.size());
            digest.Number(place.top());
            digest.Number(place.left());
        });
    }
    return digest.hash;
}

// One click on an action: the time to the first paint of the preview's pages, which is then closed.
// serverPid: the server process serving the program's connection, 0 on the file.
void Click(PaintClock& app, const char* what, QAction* action, const std::function<double()>& cpuMs,
           int serverPid) {
    // The measuring process runs the bound now, then says go, with the pair's number: the click
    // runs on the processors the bound ran on.
    out << "ready " << what << "\n";
    out.flush();
    QFile in;
    const QList<QByteArray> go =
        in.open(stdin, QIODevice::ReadOnly) ? in.readLine().trimmed().split(' ') : QList<QByteArray>();
    if (go.value(0) != "go")
        return;
    PinForPair(go.value(1).toInt(), {serverPid});
    bool painted = false;
    double cpu = -1, wall = -1;
    int pages = 0;
    quint64 digest = 0;
    QElapsedTimer timer;
    const double cpuStart = cpuMs();
    timer.start();
    app.PreviewPainted = [&](QWidget* pagesWidget) {
        if (painted)
            return;
        painted = true;
        wall = timer.nsecsElapsed() / 1e6;
        cpu = cpuMs() - cpuStart;
        auto* preview = qobject_cast<ReportPreview*>(pagesWidget->window());
        if (!preview)
            return;
        pages = preview->Prepared()->PageCount();
        digest = PagesDigest(*preview->Prepared());
        QTimer::singleShot(0, preview, &QDialog::reject);
    };
    action->trigger();
    app.PreviewPainted = {};
    out << "click " << what << " " << cpu << " " << wall << " " << pages << " "
        << FormMain->ADOQueryBig.RecordCount() << " " << digest << "\n";
    out.flush();
}

int RunAsProgram(int argc, char* argv[], const QString& folder) {
    PaintClock app(argc, argv);
    QFont font; // as the program sets it
    font.setFamilies(
        {QStringLiteral("SimSun"), QStringLiteral("NSimSun"), QStringLiteral("WenQuanYi Micro Hei")});
    font.setPointSize(9);
    QApplication::setFont(font);
    SetProgramFolder(folder);
    Prompts::Install(std::make_unique<BenchPrompts>(out));
    CreateForms();
    FormMain->show();
    // After the start-up the window's first show runs (books opened, signed in).
    QTimer::singleShot(0, &app, [&] {
        if (CurrentRole.isEmpty() || !ShareDataModule->ADOConnection1.Connected()) {
            out << "message not signed in\n";
            QApplication::exit(1);
            return;
        }
        FormMain->SetWorkingDate(BenchMonthly::WorkingDate);
        FormMain->ComboBox6->setCurrentIndex(0); // 按编号排
        FormMain->ComboBox7->setCurrentIndex(0); // 按升序排
        DbConnection& connection = ShareDataModule->ADOConnection1;
        std::function<double()> cpuMs = ProcessCpuMs;
        int backendPid = 0;
        if (connection.CurrentEngine() == Engine::PostgreSql) {
            backendPid = PQbackendPID(connection.ServerHandle());
            const int serverPid = ServerMainProcess(backendPid);
            cpuMs = [serverPid] { return ProcessCpuMs() + ServerCpuMs(serverPid); };
        }
        for (int i = 0; i <= Clicks; ++i)
            Click(app, "customers", FormMain->ActionCustomerReport, cpuMs, backendPid);
        for (int i = 0; i <= Clicks; ++i)
            Click(app, "accounts", FormMain->ActionAccountReport, cpuMs, backendPid);
        QApplication::exit(0);
    });
    const int result = app.exec();
    DestroyForms();
    return result;
}

// ---- The measuring process

// The figures of a result in a digest, rounded to a millionth: the amounts have four decimals, so
// statements summing them in another order (or in parallel, on a server) give the same figures.
struct Figures {
    Digest digest;
    void Number(double value) { digest.Number(std::round(value * 1e6) / 1e6); }
};

quint64 SqliteFigures(const QString& path, const QString& jetSql) {
    sqlite3* engine = OpenEngine(path, Setting{"default settings", {}});
    sqlite3_stmt* statement = nullptr;
    Figures figures;
    if (sqlite3_prepare_v2(engine, ToEngineSql(jetSql).toUtf8().constData(), -1, &statement, nullptr) ==
        SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(statement); ++c) {
                if (sqlite3_column_type(statement, c) == SQLITE_TEXT)
                    figures.digest.Text(sqlite3_column_text(statement, c),
                                        sqlite3_column_bytes(statement, c));
                else
                    figures.Number(sqlite3_column_double(statement, c));
            }
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(engine);
    return figures.digest.hash;
}

quint64 ServerFigures(PGconn* connection, const QString& sql) {
    PGresult* result = PQexec(connection, sql.toUtf8().constData());
    Figures figures;
    if (PQresultStatus(result) == PGRES_TUPLES_OK) {
        for (int r = 0; r < PQntuples(result); ++r) {
            for (int c = 0; c < PQnfields(result); ++c) {
                if (PQgetisnull(result, r, c))
                    figures.Number(0);
                else if (IsNumberType(PQftype(result, c)))
                    figures.Number(std::strtod(PQgetvalue(result, r, c), nullptr));
                else
                    figures.digest.Text(PQgetvalue(result, r, c), PQgetlength(result, r, c));
            }
        }
    } else {
        out << "    " << QString::fromUtf8(PQresultErrorMessage(result)).trimmed() << "\n";
    }
    PQclear(result);
    return figures.digest.hash;
}

struct BoundFound {
    Timing time{1e12, 1e12};
    QString what;
    std::function<Timing()> once; // runs the bound's statement under its setting once more
    int serverPid = 0;            // the server process serving once's connection; 0 on the file
};

// SQLite at its best: every candidate giving the figures of the first, each under every setting.
BoundFound SqliteAtItsBest(const QString& path, const std::vector<Candidate>& candidates) {
    BoundFound best;
    const quint64 expected = SqliteFigures(path, candidates[0].sql);
    for (const Candidate& candidate : candidates) {
        if (SqliteFigures(path, candidate.sql) != expected) {
            out << "    " << candidate.what << ": other figures, not counted\n";
            continue;
        }
        const Bound bound = BestOfSqlite(path, {candidate}, out);
        if (bound.stepRead.Cpu < best.time.Cpu) {
            best.time = bound.stepRead;
            best.what = bound.what + QStringLiteral(" (") + bound.setting.pragmas.join(QStringLiteral("; ")) +
                        QStringLiteral("):\n    ") + ToEngineSql(bound.sql);
            // The engine stays open, warm, between the runs, as it is while the bound is found.
            const std::shared_ptr<sqlite3> engine(OpenEngine(path, bound.setting), sqlite3_close);
            best.once = [engine, sql = bound.sql] {
                return TimeOnce([&] { StepAll(engine.get(), sql, true); });
            };
        }
    }
    return best;
}

// The server at its best: every candidate giving the figures of the first, under every setting,
// libpq receiving the whole result and reading every value.
BoundFound ServerAtItsBest(const QString& server, const std::vector<Candidate>& candidates) {
    const std::vector<ServerSetting> settings = {
        {"the server's settings", {}},
        {"without JIT compilation", {QStringLiteral("SET jit = off")}},
        {"without JIT, 256 MB to sort and hash in",
         {QStringLiteral("SET jit = off"), QStringLiteral("SET work_mem = '256MB'")}},
        {"without JIT and parallel workers",
         {QStringLiteral("SET jit = off"), QStringLiteral("SET max_parallel_workers_per_gather = 0")}}};
    const ServerBound bound = BestOfServer(server, candidates, settings,
                                           {{"no index added", QString(), QString()}}, out, ServerFigures);
    BoundFound best;
    if (bound.digest != 0) {
        best.time = bound.fetch;
        best.what = bound.what + QStringLiteral(":\n    ") + bound.sql;
        // One connection under the bound's setting, kept open between the runs.
        const std::shared_ptr<PGconn> connection(PQconnectdb(server.toUtf8().constData()), PQfinish);
        for (const QString& statement : bound.settingStatements)
            PQclear(PQexec(connection.get(), statement.toUtf8().constData()));
        best.serverPid = PQbackendPID(connection.get());
        best.once = [connection, sql = bound.sql, cpuMs = ClientAndServerCpu(best.serverPid)] {
            return TimeOnce([&] { FetchAll(connection.get(), sql); }, cpuMs);
        };
    }
    return best;
}

// The limit: 1.5 times the bound, or 100 ms above it where the bound is under 200 ms.
double Limit(double bound) {
    return bound < 200 ? std::max(1.5 * bound, bound + 100) : 1.5 * bound;
}

struct Clicked {
    Timing best{1e12, 1e12};
    // Each click against the bound run just before it: the ratios, and the click's share of its
    // pair's limit.
    std::vector<double> cpuRatios, wallRatios, ofLimit;
    int pages = 0;
    int lines = 0;
    QString digest;
    bool painted = false;
};

// The program started in folder, clicking each report several times; before each click the
// report's bound (when given) runs once.
std::map<QString, Clicked> RunProgram(const QString& folder, const std::map<QString, BoundFound>& bounds) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--program"), folder});
    std::map<QString, Clicked> clicked;
    std::map<QString, int> seen;
    // Each report's run of the bound just before its click, and the processor the two run on.
    struct Paired {
        Timing bound{-1, -1};
        int cpu = -1;
    };
    std::map<QString, Paired> paired;
    int pairs = 0;
    while (process.waitForReadyRead(600000)) {
        while (process.canReadLine()) {
            const QString line = QString::fromUtf8(process.readLine()).trimmed();
            const QStringList parts = line.split(QLatin1Char(' '));
            if (parts.value(0) == QLatin1String("ready") && parts.size() == 2) {
                const auto bound = bounds.find(parts[1]);
                const int pair = pairs++;
                Paired& p = paired[parts[1]] = Paired();
                if (bound != bounds.end() && bound->second.once) {
                    p.cpu = PinForPair(pair, {bound->second.serverPid});
                    p.bound = bound->second.once();
                }
                process.write(QStringLiteral("go %1\n").arg(pair).toUtf8());
                process.waitForBytesWritten();
                continue;
            }
            if (parts.value(0) != QLatin1String("click") || parts.size() < 7) {
                out << "  " << line << "\n";
                continue;
            }
            if (seen[parts[1]]++ == 0)
                continue; // the warm-up
            Clicked& c = clicked[parts[1]];
            const double cpu = parts[2].toDouble();
            const double wall = parts[3].toDouble();
            if (cpu < 0) {
                out << "  " << parts[1] << ": no preview painted\n";
                continue;
            }
            c.painted = true;
            c.best.Cpu = std::min(c.best.Cpu, cpu);
            c.best.Wall = std::min(c.best.Wall, wall);
            const Paired& pair = paired[parts[1]];
            const Timing bound = pair.bound;
            out << "  " << parts[1] << ": click " << ShowTiming({cpu, wall}) << ", the bound just before "
                << ShowTiming(bound) << ", both on processor " << pair.cpu << "\n";
            if (bound.Cpu > 0 && bound.Wall > 0) {
                c.cpuRatios.push_back(cpu / bound.Cpu);
                c.wallRatios.push_back(wall / bound.Wall);
                c.ofLimit.push_back(cpu / Limit(bound.Cpu));
            }
            c.pages = parts[4].toInt();
            c.lines = parts[5].toInt();
            if (!c.digest.isEmpty() && c.digest != parts[6])
                out << "  " << parts[1] << ": the pages differ from one click to the next\n";
            c.digest = parts[6];
        }
    }
    process.waitForFinished(60000);
    std::vector<int> serverPids;
    for (const auto& [report, bound] : bounds)
        serverPids.push_back(bound.serverPid);
    UnpinPairs(serverPids);
    return clicked;
}

struct Row {
    QString report, engine, bound;
    Timing boundTime, click;
    double pairedCpu = -1, pairedWall = -1, pairedOfLimit = -1; // medians over the pairs
    int pages = 0, lines = 0;
    QString digest;
};

void PrintTable(const std::vector<Row>& rows) {
    out << "\nclick to the first page of the preview painted, against the bound: the best of " << Clicks
        << " clicks against the bound's best, and the median of the " << Clicks
        << " clicks each paired with a run of the bound just before it (CPU time, paired, decides):\n";
    out << QStringLiteral("  %1 %2 %3 %4 %5 %6 %7 %8  %9 %10  %11\n")
               .arg(QStringLiteral("report"), -10)
               .arg(QStringLiteral("engine"), -11)
               .arg(QStringLiteral("bound cpu"), 10)
               .arg(QStringLiteral("wall"), 7)
               .arg(QStringLiteral("click cpu"), 10)
               .arg(QStringLiteral("wall"), 7)
               .arg(QStringLiteral("best cpu"), 9)
               .arg(QStringLiteral("wall"), 5)
               .arg(QStringLiteral("paired cpu"), 10)
               .arg(QStringLiteral("wall"), 5)
               .arg(QStringLiteral("limit (cpu ms), paired click / its limit"));
    for (const Row& r : rows) {
        const bool met = r.pairedOfLimit >= 0 && r.pairedOfLimit <= 1;
        out << QStringLiteral("  %1 %2 %3 %4 %5 %6 %7 %8  %9 %10  %11, %12 %13\n")
                   .arg(r.report, -10)
                   .arg(r.engine, -11)
                   .arg(r.boundTime.Cpu, 10, 'f', 0)
                   .arg(r.boundTime.Wall, 7, 'f', 0)
                   .arg(r.click.Cpu, 10, 'f', 0)
                   .arg(r.click.Wall, 7, 'f', 0)
                   .arg(r.click.Cpu / r.boundTime.Cpu, 9, 'f', 2)
                   .arg(r.click.Wall / r.boundTime.Wall, 5, 'f', 2)
                   .arg(r.pairedCpu, 10, 'f', 2)
                   .arg(r.pairedWall, 5, 'f', 2)
                   .arg(Limit(r.boundTime.Cpu), 0, 'f', 0)
                   .arg(r.pairedOfLimit, 0, 'f', 2)
                   .arg(met ? QStringLiteral("met") : QStringLiteral("NOT MET"));
    }
    out << "  pages / lines / digest of every page's texts:\n";
    for (const Row& r : rows)
        out << "    " << r.report << ", " << r.engine << ": " << r.pages << " pages, " << r.lines
            << " lines, " << r.digest << "\n";
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && QByteArray(argv[1]) == "--program")
        return RunAsProgram(argc, argv, QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    if (argc < 2 || argc > 3 || !QFileInfo(QString::fromLocal8Bit(argv[1])).isFile()) {
        out << "usage: kestrel_bench_monthly_paint PATH-OF-A-LARGE-Kestrel.mdb [CONNECTION-STRING]\n"
               "  the server's database holds a copy of the file (kestrel_copybooks FILE "
               "postgresql:CONNECTION-STRING)\n";
        return 2;
    }
    const QString path = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const QString server = argc == 3 ? QString::fromLocal8Bit(argv[2]) : QString();
    out << "load average at the start: " << LoadAverage() << "\n";
    out << "working date " << BenchMonthly::WorkingDate.toString(Qt::ISODate) << "\n";

    std::vector<Row> rows;
    for (const bool onServer : {false, true}) {
        if (onServer && server.isEmpty())
            continue;
        const QString engine = onServer ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite");
        std::map<QString, Row> byReport;
        std::map<QString, BoundFound> bounds;
        const std::pair<QString, std::vector<Candidate>> reports[] = {
            {QStringLiteral("customers"), BenchMonthly::SqliteCustomerCandidates()},
            {QStringLiteral("accounts"), BenchMonthly::SqliteAccountCandidates()}};
        for (const auto& [report, candidates] : reports) {
            out << "\n" << report << ", " << engine << ", the bound:\n";
            Row& row = byReport[report];
            row.report = report;
            row.engine = engine;
            const BoundFound bound = onServer
                                         ? ServerAtItsBest(server, BenchMonthly::ServerCandidates(candidates))
                                         : SqliteAtItsBest(path, candidates);
            row.boundTime = bound.time;
            row.bound = bound.what;
            bounds[report] = bound;
            out << "  the bound: " << row.bound << "\n  " << ShowTiming(row.boundTime) << "\n";
            out.flush();
        }
        out << "\nthe program on " << engine << ", click to the first page painted:\n";
        QTemporaryDir folder;
        if (!MakeProgramFolder(folder.path(), path, onServer ? server : QString())) {
            out << "cannot make the program's folder in " << folder.path() << "\n";
            return 1;
        }
        const std::map<QString, Clicked> clicked = RunProgram(folder.path(), bounds);
        for (auto& [report, row] : byReport) {
            const auto c = clicked.find(report);
            if (c == clicked.end() || !c->second.painted) {
                row.click = {-1, -1};
            } else {
                row.click = c->second.best;
                row.pairedCpu = Median(c->second.cpuRatios);
                row.pairedWall = Median(c->second.wallRatios);
                row.pairedOfLimit = Median(c->second.ofLimit);
                row.pages = c->second.pages;
                row.lines = c->second.lines;
                row.digest = c->second.digest;
            }
            out << "  " << report << ": " << ShowTiming(row.click) << "\n";
        }
        rows.push_back(byReport[QStringLiteral("customers")]);
        rows.push_back(byReport[QStringLiteral("accounts")]);
    }
    PrintTable(rows);
    out << "load average at the end: " << LoadAverage() << "\n";
    return 0;
}
