// Times the business analysis window as the user waits for it: from the click on 经营报表 to the
// first paint of the analysis window, its nine figures set and its four charts drawn, with the
// program started as it starts (its folder holding the books or naming the server, the main window
// shown, signed in as 总经理, the document query run over every document), against the engine at
// its best for the same figures: the fastest single statement grouping the same documents into the
// nine sums and the four charts' groups (default choices: 应收款 by salesman, by business kind, by
// customer, and by month over the working month), measured in the same process, alternating with
// the clicks. Each round clicks twice: with the document result as it was read, and after another
// workstation changed a document meanwhile (the window then runs the document query again). CPU
// time counts the program's process and, with the books on a server of this machine, the server's
// processes too; best and median of the rounds after a warm-up. A round's bound and clicks run on
// the same processors (PinForPair), the rounds taking the processors in turn.
//
// usage: kestrel_bench_analysis_paint PATH-OF-A-LARGE-Kestrel.mdb [CONNECTION-STRING]
//   kestrel_makebenchdb writes the file; the server's database holds a copy of it
//   (kestrel_copybooks FILE postgresql:CONNECTION-STRING)
#include "BenchMonthly.h"
#include "BenchPaint.h"
#include "BenchServer.h"
#include "BenchSqlite.h"
#include "BenchTiming.h"
#include "app/Forms.h"
#include "foundation/IniFile.h"
#include "foundation/PgDialect.h"
#include "foundation/PublicFunction.h"
#include "foundation/ShareDM.h"
#include "foundation/Startup.h"
#include "kit/ErrorHandler.h"
#include "kit/Prompts.h"
#include "mainwindow/MainForm.h"
#include "reports/AnalysisCharts.h"
#include "reports/AnalysisForm.h"
#include "reports/ReportQueries.h"
#include "signin/LoginForm.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QLabel>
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
#include <vector>

namespace {

QTextStream out(stdout);

constexpr int Rounds = 7; // alternating bound and click; the first of each is a warm-up

QString LoadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly)
               ? QString::fromLatin1(file.readLine()).section(QLatin1Char(' '), 0, 2)
               : QStringLiteral("unknown");
}

double OwnCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// ---- The figures, as the window shows them and as a statement gives them

const QString Sale = QStringLiteral("销售开单");

// One chart's points in a canonical order: largest first, equal values by label (the window keeps
// equal values in the order of the records, a statement in an order of its own).
std::vector<ChartPoint> Canonical(std::vector<ChartPoint> points, bool byValue) {
    if (byValue)
        std::sort(points.begin(), points.end(), [](const ChartPoint& a, const ChartPoint& b) {
            return a.Value != b.Value ? a.Value > b.Value : a.Label < b.Label;
        });
    return points;
}

// The nine figure texts and the four charts' points (the first MaxChartPoints of each, periods in
// date order), as one text: the same text, the same window.
QString FiguresText(const QStringList& figures, const std::array<std::vector<ChartPoint>, 4>& charts) {
    QString text = figures.join(QLatin1Char(' '));
    for (size_t n = 0; n < charts.size(); ++n) {
        text += QStringLiteral(" | chart %1:").arg(n + 1);
        std::vector<ChartPoint> points = Canonical(charts[n], n != 3);
        if (points.size() > MaxChartPoints)
            points.resize(MaxChartPoints);
        for (const ChartPoint& p : points)
            text += QLatin1Char(' ') + p.Label + QLatin1Char('=') + QString::number(p.Value);
    }
    return text;
}

QString Digest64(const QString& text) {
    Digest digest;
    const QByteArray bytes = text.toUtf8();
    digest.Text(bytes.constData(), bytes.size());
    return QString::number(digest.hash, 16);
}

// Whether two figure texts (FiguresText) tell the same: the charts' points alike, the nine figures
// alike up to the rounding of adding some hundred thousand amounts in another order (a statement
// adds them in an order of its own, the window in the order of its records; over 200,000 documents
// that moves a total of some billions by a few cents).
bool SameFigures(const QString& a, const QString& b) {
    const qsizetype at = a.indexOf(QLatin1String(" | ")), bt = b.indexOf(QLatin1String(" | "));
    if (at < 0 || bt < 0 || a.mid(at) != b.mid(bt))
        return false;
    const QStringList x = a.left(at).split(QLatin1Char(' ')), y = b.left(bt).split(QLatin1Char(' '));
    if (x.size() != y.size())
        return false;
    for (qsizetype i = 0; i < x.size(); ++i) {
        const double u = x[i].toDouble(), v = y[i].toDouble();
        if (std::fabs(u - v) > 0.01 + 1e-9 * std::max(std::fabs(u), std::fabs(v)))
            return false;
    }
    return true;
}

// The statements' rows: part (0 the sums of sales and of the rest, 1 salesmen, 2 business kinds,
// 3 customers, 4 months), group, and up to three figures.
struct GroupRow {
    int Part;
    QString Group;
    double A, B, C;
};

QString FiguresOfRows(const std::vector<GroupRow>& rows) {
    AnalysisFigures f;
    std::array<std::vector<ChartPoint>, 4> charts;
    for (const GroupRow& r : rows) {
        if (r.Part == 0) {
            const bool sales = r.Group == QLatin1String("1");
            (sales ? f.SalesSum : f.PurchaseSum) += r.A;
            (sales ? f.SalesGet : f.PurchaseGet) += r.B;
            (sales ? f.SalesOwe : f.PurchaseOwe) += r.C;
        } else if (!r.Group.isEmpty()) {
            charts[static_cast<size_t>(r.Part - 1)].push_back({r.Group, std::llround(r.A)});
        }
    }
    return FiguresText(FigureTexts(f), charts);
}

// The single statements giving the figures, in the program's Jet dialect. Every document's
// received amount is its vouchers' sum rounded to cents (as the document query computes it); the
// charts add each document's amount rounded to a whole number.
std::vector<Candidate> Candidates(const QDate& workingDate, bool onServer) {
    const QString sums = QStringLiteral(
        "Select 0 As Part, IIF(BillKind = '销售开单', '1', '0') As Grp, Sum(BillSum) As A, Sum(Got) As B, "
        "Sum(BillSum - Got) As C From (Select BillKind, BillSum, IIF(G Is Null, 0, G) As Got From Bill "
        "Left Join (Select MoneyBill, Round(Sum(MoneySum), 2) As G From MoneyTable Group By MoneyBill) V "
        "On V.MoneyBill = BillIndex Where BillIndex > 1) D Group By IIF(BillKind = '销售开单', '1', '0')");
    const QString sumsCorrelated = QStringLiteral(
        "Select 0 As Part, IIF(BillKind = '销售开单', '1', '0') As Grp, Sum(BillSum) As A, Sum(Got) As B, "
        "Sum(BillSum - Got) As C From (Select BillKind, BillSum, IIF(G Is Null, 0, G) As Got From (Select "
        "BillKind, BillSum, (Select Round(Sum(MoneySum), 2) From MoneyTable Where MoneyBill = BillIndex) "
        "As G From Bill Where BillIndex > 1) B) D Group By IIF(BillKind = '销售开单', '1', '0')");
    auto grouped = [](int part, const QString& column) {
        return QStringLiteral("Select %1, %2, Sum(Round(BillSum, 0)), 0, 0 From Bill Where BillIndex > 1 "
                              "And %2 <> '' Group By %2")
            .arg(part)
            .arg(column);
    };
    const QString month =
        QStringLiteral("Select 4, %1, Sum(Round(BillSum, 0)), 0, 0 From Bill Where BillIndex > 1 And "
                       "BillCreateTime >= %2 And BillCreateTime < %3")
            .arg(SqlText(PeriodLabel(workingDate, MonthPeriod)),
                 SqlText(StoredDateText(MonthFirstDay(workingDate))),
                 SqlText(StoredDateText(MonthLastDay(workingDate).addDays(1))));
    const QString charts = grouped(1, QStringLiteral("BillMan")) + QStringLiteral(" Union All ") +
                           grouped(2, QStringLiteral("BillReason")) + QStringLiteral(" Union All ") +
                           grouped(3, QStringLiteral("BillUser")) + QStringLiteral(" Union All ") + month;
    // The first twenty groups of each chart only: less to send and to read.
    auto top = [](int part, const QString& column) {
        return QStringLiteral("Select * From (Select %1 As P, %2 As G, Sum(Round(BillSum, 0)) As S, 0 As B, "
                              "0 As C From Bill Where BillIndex > 1 And %2 <> '' Group By %2 Order By "
                              "Sum(Round(BillSum, 0)) Desc Limit 40) T%1")
            .arg(part)
            .arg(column);
    };
    const QString topCharts = top(1, QStringLiteral("BillMan")) + QStringLiteral(" Union All ") +
                              top(2, QStringLiteral("BillReason")) + QStringLiteral(" Union All ") +
                              top(3, QStringLiteral("BillUser")) + QStringLiteral(" Union All ") + month;
    std::vector<Candidate> candidates = {
        {"vouchers totalled per document, then every grouping",
         sums + QStringLiteral(" Union All ") + charts},
        {"vouchers totalled per document, then each chart's largest groups",
         sums + QStringLiteral(" Union All ") + topCharts},
        {"vouchers summed per document by subquery, then every grouping",
         sumsCorrelated + QStringLiteral(" Union All ") + charts},
    };
    if (onServer) {
        for (Candidate& c : candidates)
            c.sql = ToPostgresSql(c.sql);
        // The server groups the documents once for the three charts (grouping sets).
        const QString sets = QStringLiteral(
            "SELECT P, G, S, 0, 0 FROM (SELECT CASE WHEN GROUPING(BillMan) = 0 THEN 1 WHEN "
            "GROUPING(BillReason) "
            "= 0 THEN 2 ELSE 3 END AS P, COALESCE(CASE WHEN GROUPING(BillMan) = 0 THEN BillMan WHEN "
            "GROUPING(BillReason) = 0 THEN BillReason ELSE BillUser END, '') AS G, sum(round(BillSum)) AS S "
            "FROM Bill WHERE BillIndex > 1 GROUP BY GROUPING SETS ((BillMan), (BillReason), (BillUser))) X "
            "WHERE G <> ''");
        candidates.push_back({"vouchers totalled per document, the three charts grouped in one pass",
                              ToPostgresSql(sums) + QStringLiteral(" UNION ALL ") + sets +
                                  QStringLiteral(" UNION ALL ") + ToPostgresSql(month)});
    }
    return candidates;
}

std::vector<GroupRow> SqliteRows(sqlite3* engine, const QString& jetSql) {
    std::vector<GroupRow> rows;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(engine, ToEngineSql(jetSql).toUtf8().constData(), -1, &statement, nullptr) !=
        SQLITE_OK) {
        out << "    " << sqlite3_errmsg(engine) << "\n";
        return rows;
    }
    while (sqlite3_step(statement) == SQLITE_ROW)
        rows.push_back({sqlite3_column_int(statement, 0),
                        QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 1))),
                        sqlite3_column_double(statement, 2), sqlite3_column_double(statement, 3),
                        sqlite3_column_double(statement, 4)});
    sqlite3_finalize(statement);
    return rows;
}

std::vector<GroupRow> ServerRows(PGconn* connection, const QString& sql) {
    std::vector<GroupRow> rows;
    PGresult* result = PQexec(connection, sql.toUtf8().constData());
    if (PQresultStatus(result) == PGRES_TUPLES_OK) {
        for (int r = 0; r < PQntuples(result); ++r)
            rows.push_back({std::atoi(PQgetvalue(result, r, 0)), QString::fromUtf8(PQgetvalue(result, r, 1)),
                            std::strtod(PQgetvalue(result, r, 2), nullptr),
                            std::strtod(PQgetvalue(result, r, 3), nullptr),
                            std::strtod(PQgetvalue(result, r, 4), nullptr)});
    } else {
        out << "    " << QString::fromUtf8(PQresultErrorMessage(result)).trimmed() << "\n";
    }
    PQclear(result);
    return rows;
}

// ---- The program, in a process of its own

// The program's own application, telling when the analysis window has painted.
class PaintClock : public KestrelApplication {
public:
    using KestrelApplication::KestrelApplication;
    std::function<void()> AnalysisPainted;

    bool notify(QObject* receiver, QEvent* event) override {
        const bool paint = event->type() == QEvent::Paint;
        const bool result = KestrelApplication::notify(receiver, event);
        if (paint && AnalysisPainted) {
            auto* widget = qobject_cast<QWidget*>(receiver);
            if (widget && FormAnalysis && widget->window() == FormAnalysis)
                AnalysisPainted();
        }
        return result;
    }
};

// The figures the window shows now.
QString WindowFigures() {
    QStringList figures;
    for (int label = 11; label <= 19; ++label)
        figures << FormAnalysis->Label(label)->text();
    std::array<std::vector<ChartPoint>, 4> charts;
    for (int n = 0; n < 4; ++n)
        charts[static_cast<size_t>(n)] = FormAnalysis->Points(n);
    return FiguresText(figures, charts);
}

// One click on 经营报表: the time to the first paint of the analysis window, which is then closed.
void Click(PaintClock& app, const char* what, const std::function<double()>& cpuMs) {
    bool painted = false, fromResult = false;
    double cpu = -1, wall = -1;
    QString figures;
    QElapsedTimer timer;
    const double cpuStart = cpuMs();
    timer.start();
    app.AnalysisPainted = [&] {
        if (painted)
            return;
        painted = true;
        wall = timer.nsecsElapsed() / 1e6;
        cpu = cpuMs() - cpuStart;
        figures = WindowFigures();
        fromResult = FormAnalysis->Rows().Source() == &FormMain->BReportADOQuery;
        QTimer::singleShot(0, FormAnalysis, &QDialog::reject);
    };
    FormMain->ActionAnalysis->trigger();
    app.AnalysisPainted = {};
    // Which rows the window grouped: the document result's, or those of the query run again.
    out << what << " " << cpu << " " << wall << " " << Digest64(figures) << " "
        << (fromResult ? "result" : "query") << " " << figures << "\n";
    out.flush();
}

// The bound's statement once, on its own connection, every value read.
struct BoundRunner {
    sqlite3* engine = nullptr;
    PGconn* server = nullptr;
    QString sql;
    std::function<double()> cpuMs;

    void Run() const {
        if (engine)
            StepAll(engine, sql, true);
        else
            FetchAll(server, sql);
    }
    QString Figures() const {
        return FiguresOfRows(engine ? SqliteRows(engine, sql) : ServerRows(server, sql));
    }
    // A change stored on a connection of its own that leaves every figure as it was: a remark of a
    // document written, or taken away again.
    void StoreElsewhere() const {
        const char* same = "UPDATE Bill SET BillRemark = CASE WHEN BillRemark = '已核对' THEN '' ELSE "
                           "'已核对' END WHERE BillIndex = 2";
        if (writer) {
            if (sqlite3_exec(writer, same, nullptr, nullptr, nullptr) != SQLITE_OK)
                out << "message the other workstation could not store: " << sqlite3_errmsg(writer) << "\n";
        } else
            Exec(server, QString::fromUtf8(same), out);
    }
    sqlite3* writer = nullptr;
};

void TimeBound(const BoundRunner& bound) {
    QElapsedTimer timer;
    const double cpuStart = bound.cpuMs();
    timer.start();
    bound.Run();
    const double wall = timer.nsecsElapsed() / 1e6;
    out << "bound " << bound.cpuMs() - cpuStart << " " << wall << "\n";
    out.flush();
}

// args: folder, then the bound: its SQL in the engine's dialect and its settings, one a line.
int RunAsProgram(int argc, char* argv[], const QString& folder, const QString& boundSql,
                 const QStringList& boundSettings) {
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
    QTimer::singleShot(0, &app, [&] {
        if (CurrentRole.isEmpty() || !ShareDataModule->ADOConnection1.Connected()) {
            out << "message not signed in\n";
            QApplication::exit(1);
            return;
        }
        FormMain->SetWorkingDate(BenchMonthly::WorkingDate);
        FormMain->ShowPage(TFormMain::PageBillReport);
        // 查找单据 with no criterion: every document.
        FormMain->FillBillReport(BillQueryText(BillCriteria(), BillFilter));
        out << "message the document query holds " << FormMain->BReportADOQuery.RecordCount() << " rows\n";
        DbConnection& connection = ShareDataModule->ADOConnection1;
        BoundRunner bound;
        bound.cpuMs = OwnCpuMs;
        std::function<double()> cpuMs = OwnCpuMs;
        if (connection.CurrentEngine() == Engine::PostgreSql) {
            const int serverPid = ServerMainProcess(PQbackendPID(connection.ServerHandle()));
            cpuMs = [serverPid] { return OwnCpuMs() + ServerCpuMs(serverPid); };
            bound.cpuMs = cpuMs;
            bound.server = ConnectServer(connection.Server, out);
            for (const QString& setting : boundSettings)
                Exec(bound.server, setting, out);
        } else {
            bound.engine =
                OpenEngine(folder + QStringLiteral("/Kestrel.mdb"), Setting{"the bound's", boundSettings});
            sqlite3_open_v2((folder + QStringLiteral("/Kestrel.mdb")).toUtf8().constData(), &bound.writer,
                            SQLITE_OPEN_READWRITE, nullptr);
            sqlite3_busy_timeout(bound.writer, 5000);
        }
        bound.sql = boundSql;
        const QString boundFigures = bound.Figures();
        out << "boundfigures " << Digest64(boundFigures) << " " << boundFigures << "\n";
        std::vector<int> serverPids;
        if (bound.server)
            serverPids = {PQbackendPID(bound.server), PQbackendPID(connection.ServerHandle())};
        for (int round = 0; round < Rounds; ++round) {
            // The bound and the clicks of a round run on the same processors.
            PinForPair(round, serverPids);
            TimeBound(bound);
            Click(app, "click", cpuMs);
            // Another workstation changes a document's remark: the result in the grid is no longer
            // what the query gives, so the window runs it again.
            bound.StoreElsewhere();
            Click(app, "changed", cpuMs);
            // The document query run again, as 查找单据 does, for the next round.
            FormMain->FillBillReport(QString());
        }
        if (bound.engine)
            sqlite3_close(bound.engine);
        if (bound.writer)
            sqlite3_close(bound.writer);
        if (bound.server)
            PQfinish(bound.server);
        QApplication::exit(0);
    });
    const int result = app.exec();
    DestroyForms();
    return result;
}

// ---- The measuring process

struct Found {
    QString what, sql;
    QStringList settings;
    Timing time{1e12, 1e12};
};

// The figures of a candidate as the window shows them.
QString SqliteFigures(const QString& path, const QString& jetSql) {
    sqlite3* engine = OpenEngine(path, Setting{"default settings", {}});
    const QString figures = FiguresOfRows(SqliteRows(engine, jetSql));
    sqlite3_close(engine);
    return figures;
}

// SQLite at its best: every candidate giving the figures of the first, under every setting.
Found SqliteAtItsBest(const QString& path, const std::vector<Candidate>& candidates) {
    const QString expected = SqliteFigures(path, candidates[0].sql);
    std::vector<Candidate> same;
    for (const Candidate& candidate : candidates) {
        if (SameFigures(SqliteFigures(path, candidate.sql), expected))
            same.push_back(candidate);
        else
            out << "    " << candidate.what << ": other figures, not counted\n";
    }
    Found found;
    for (const Candidate& candidate : same) {
        // Each alone, since the candidates' rows differ (all groups or the largest ones).
        const Bound bound = BestOfSqlite(path, {candidate}, out);
        if (bound.stepRead.Cpu < found.time.Cpu) {
            found.time = bound.stepRead;
            found.what = bound.what;
            found.sql = bound.sql;
            found.settings = bound.setting.pragmas;
        }
    }
    return found;
}

// The server at its best: every candidate giving the figures of the first, under every setting.
Found ServerAtItsBest(const QString& server, const std::vector<Candidate>& candidates) {
    const std::vector<ServerSetting> settings = {
        {"the server's settings", {}},
        {"without JIT compilation", {QStringLiteral("SET jit = off")}},
        {"without JIT, 256 MB to sort and hash in",
         {QStringLiteral("SET jit = off"), QStringLiteral("SET work_mem = '256MB'")}},
        {"without JIT and parallel workers",
         {QStringLiteral("SET jit = off"), QStringLiteral("SET max_parallel_workers_per_gather = 0")}}};
    // Results compared by the figures the window would show: the first candidate's, then each
    // other's alike (1) or not (2).
    QString reference;
    const auto figures = [&reference](PGconn* connection, const QString& sql) -> quint64 {
        const QString text = FiguresOfRows(ServerRows(connection, sql));
        if (reference.isEmpty())
            reference = text;
        return SameFigures(text, reference) ? 1 : 2;
    };
    const ServerBound bound =
        BestOfServer(server, candidates, settings, {{"no index added", QString(), QString()}}, out, figures);
    Found found;
    if (bound.digest == 0)
        return found;
    found.time = bound.fetch;
    found.what = bound.what;
    found.sql = bound.sql;
    for (const ServerSetting& setting : settings)
        if (bound.what.contains(QLatin1String(setting.what) + QLatin1Char(',')))
            found.settings = setting.statements;
    return found;
}

struct Side {
    std::vector<double> cpu, wall;
    void Add(double c, double w) {
        cpu.push_back(c);
        wall.push_back(w);
    }
    static double Best(std::vector<double> v) {
        return v.empty() ? -1 : *std::min_element(v.begin(), v.end());
    }
};

struct Result {
    QString engine, bound;
    Side boundSide, clickSide, changedSide;
    QString boundFigures, clickFigures, figuresText, boundText;
    bool figuresDiffer = false;
};

Result RunProgram(const QString& folder, const Found& found) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--program"), folder, found.sql, found.settings.join(QLatin1Char('\n'))});
    Result result;
    int bounds = 0, clicks = 0, changed = 0;
    while (process.waitForReadyRead(600000)) {
        while (process.canReadLine()) {
            const QString line = QString::fromUtf8(process.readLine()).trimmed();
            const QStringList parts = line.split(QLatin1Char(' '));
            const QString kind = parts.value(0);
            if (kind == QLatin1String("bound") && parts.size() >= 3) {
                if (bounds++ > 0)
                    result.boundSide.Add(parts[1].toDouble(), parts[2].toDouble());
            } else if ((kind == QLatin1String("click") || kind == QLatin1String("changed")) &&
                       parts.size() >= 5) {
                if (parts[1].toDouble() < 0) {
                    out << "  no analysis window painted\n";
                    continue;
                }
                if (!result.clickFigures.isEmpty() && result.clickFigures != parts[3])
                    out << "  the window's figures differ from one click to the next\n";
                result.clickFigures = parts[3];
                result.figuresText = line.section(QLatin1Char(' '), 5);
                const bool expected = kind == QLatin1String("click");
                if ((parts[4] == QLatin1String("result")) != expected)
                    out << "  " << kind << ": the window grouped the rows of the "
                        << (expected ? "query run again" : "document result") << "\n";
                if (kind == QLatin1String("changed")) {
                    if (changed++ > 0)
                        result.changedSide.Add(parts[1].toDouble(), parts[2].toDouble());
                } else if (clicks++ > 0) {
                    result.clickSide.Add(parts[1].toDouble(), parts[2].toDouble());
                }
            } else if (kind == QLatin1String("boundfigures") && parts.size() >= 2) {
                result.boundFigures = parts[1];
                result.boundText = line.section(QLatin1Char(' '), 2);
            } else {
                out << "  " << line << "\n";
            }
        }
    }
    process.waitForFinished(60000);
    result.figuresDiffer = !SameFigures(result.figuresText, result.boundText);
    return result;
}

void PrintTable(const std::vector<Result>& results) {
    out << "\nclick on 经营报表 to the analysis window painted, against the bound, alternating, "
        << Rounds - 1 << " rounds after a warm-up (ms; CPU time decides; limit 1.3 x the bound):\n";
    out << QStringLiteral("  %1 %2 %3 %4 %5 %6 %7 %8 %9\n")
               .arg(QStringLiteral("engine"), -36)
               .arg(QStringLiteral("bound cpu best/median"), 22)
               .arg(QStringLiteral("wall"), 12)
               .arg(QStringLiteral("click cpu best/median"), 22)
               .arg(QStringLiteral("wall"), 12)
               .arg(QStringLiteral("ratio cpu best/median"), 22)
               .arg(QStringLiteral("wall"), 12)
               .arg(QStringLiteral("figures"), 10)
               .arg(QString());
    auto pair = [](double a, double b, int precision) {
        return QString::number(a, 'f', precision) + QLatin1Char('/') + QString::number(b, 'f', precision);
    };
    for (const Result& r : results)
        for (const bool afterChange : {false, true}) {
            const Side& click = afterChange ? r.changedSide : r.clickSide;
            const double bc = Side::Best(r.boundSide.cpu), bcm = Median(r.boundSide.cpu);
            const double bw = Side::Best(r.boundSide.wall), bwm = Median(r.boundSide.wall);
            const double cc = Side::Best(click.cpu), ccm = Median(click.cpu);
            const double cw = Side::Best(click.wall), cwm = Median(click.wall);
            const bool met = cc >= 0 && cc <= 1.3 * bc;
            out << QStringLiteral("  %1 %2 %3 %4 %5 %6 %7 %8 %9\n")
                       .arg(r.engine +
                                (afterChange ? QStringLiteral(", after a change elsewhere") : QString()),
                            -36)
                       .arg(pair(bc, bcm, 0), 22)
                       .arg(pair(bw, bwm, 0), 12)
                       .arg(pair(cc, ccm, 0), 22)
                       .arg(pair(cw, cwm, 0), 12)
                       .arg(pair(cc / bc, ccm / bcm, 2), 22)
                       .arg(pair(cw / bw, cwm / bwm, 2), 12)
                       .arg(r.figuresDiffer ? QStringLiteral("DIFFER") : QStringLiteral("same"), 10)
                       .arg(met ? QStringLiteral("met") : QStringLiteral("NOT MET"));
        }
    for (const Result& r : results) {
        out << "  " << r.engine << ": the bound: " << r.bound << "\n";
        out << "    the window shows:      " << r.figuresText.left(300) << "\n";
        out << "    the statement gives:   " << r.boundText.left(300) << "\n";
    }
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 5 && QByteArray(argv[1]) == "--program")
        return RunAsProgram(argc, argv, QString::fromLocal8Bit(argv[2]), QString::fromUtf8(argv[3]),
                            QString::fromUtf8(argv[4]).split(QLatin1Char('\n'), Qt::SkipEmptyParts));
    QCoreApplication app(argc, argv);
    if (argc < 2 || argc > 3 || !QFileInfo(QString::fromLocal8Bit(argv[1])).isFile()) {
        out << "usage: kestrel_bench_analysis_paint PATH-OF-A-LARGE-Kestrel.mdb [CONNECTION-STRING]\n"
               "  the server's database holds a copy of the file (kestrel_copybooks FILE "
               "postgresql:CONNECTION-STRING)\n";
        return 2;
    }
    const QString path = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const QString server = argc == 3 ? QString::fromLocal8Bit(argv[2]) : QString();
    out << "load average at the start: " << LoadAverage() << "\n";
    out << "working date " << BenchMonthly::WorkingDate.toString(Qt::ISODate) << "\n";

    std::vector<Result> results;
    for (const bool onServer : {false, true}) {
        if (onServer && server.isEmpty())
            continue;

        const QString engine = onServer ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite");
        out << "\n" << engine << ", the bound:\n";
        const std::vector<Candidate> candidates = Candidates(BenchMonthly::WorkingDate, onServer);
        const Found found =
            onServer ? ServerAtItsBest(server, candidates) : SqliteAtItsBest(path, candidates);
        if (found.sql.isEmpty()) {
            out << "  no bound found\n";
            continue;
        }
        out << "  the bound: " << found.what << " (" << found.settings.join(QStringLiteral("; "))
            << "):\n    " << (onServer ? found.sql : ToEngineSql(found.sql)) << "\n  "
            << ShowTiming(found.time) << "\n";
        out << "\nthe program on " << engine << ", alternating the bound and the click:\n";
        out.flush();
        QTemporaryDir folder;
        if (!MakeProgramFolder(folder.path(), path, onServer ? server : QString())) {
            out << "cannot make the program's folder in " << folder.path() << "\n";
            return 1;
        }
        Result result = RunProgram(folder.path(), found);
        result.engine = engine;
        result.bound = found.what + QStringLiteral(" (") + found.settings.join(QStringLiteral("; ")) +
                       QStringLiteral(")");
        results.push_back(result);
    }
    PrintTable(results);
    out << "load average at the end: " << LoadAverage() << "\n";
    return 0;
}
