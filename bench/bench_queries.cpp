// Times the document and the voucher query of the result grids on a large database against SQLite
// at its best for the same result, measured in the same run: every candidate statement that gives
// the same rows in the same order, each on a connection of its own with the engine's default
// settings, with a memory map and with a page cache the size of the file. The fastest is the bound.
// Also 确定 in the query window to the first screen of rows painted (while the rest load) and to
// the whole result painted, and the repainting of the grid while it scrolls.
// Times are the best of five runs after a warm-up, as CPU time of the program's thread and as
// wall-clock time (on a shared machine the best run is the one least disturbed by others).
//
// usage: kestrel_bench_queries PATH-OF-A-LARGE-Kestrel.mdb   (kestrel_makebenchdb writes one)
//        kestrel_bench_queries PATH CONNECTION-STRING   the same 确定 on the server's copy of the books
//          (kestrel_copybooks FILE postgresql:CONNECTION-STRING), against the server at its best
#include "BenchDocuments.h"
#include "BenchFirstScreen.h"
#include "BenchPaint.h"
#include "BenchProgram.h"
#include "BenchSqlite.h"
#include "BenchTiming.h"
#include "app/Forms.h"
#include "foundation/JetSql.h"
#include "foundation/PgBackend.h"
#include "foundation/PublicFunction.h"
#include "foundation/Query.h"
#include "foundation/ShareDM.h"
#include "foundation/Startup.h"
#include "kit/DataGrid.h"
#include "kit/Prompts.h"
#include "mainwindow/MainForm.h"
#include "reports/BillReportForm.h"
#include "reports/MoneyReportForm.h"
#include "reports/ReportQueries.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QWindow>
#include <algorithm>
#include <ctime>
#include <functional>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <vector>

namespace {

QTextStream out(stdout);

QString Ms(double ms) {
    return QString::number(ms, 'f', 0) + QStringLiteral(" ms");
}

// What the rows alone cost through the data layer: Query::Open of the same text, opened again
// (as a refresh does) and in a query of its own (the first opening, with no memory to reuse).
Timing QueryOpenTime(const QString& jetSql) {
    Query query(&ShareDataModule->ADOConnection1);
    return Time([&] { query.Open(jetSql); });
}

Timing FirstOpenTime(const QString& jetSql) {
    return Time([&] {
        Query query(&ShareDataModule->ADOConnection1);
        query.Open(jetSql);
    });
}

void PrintFigures(const char* what, int rows, const Bound& bound, const Timing& open, const Timing& first,
                  const Timing& grid) {
    out << what << " (" << rows << " rows)\n";
    out << "  the bound: " << bound.what << "\n";
    out << "  Query::Open of the program's text, opened again: " << ShowTiming(open) << "\n";
    out << "  the same in a new query, closed afterwards:     " << ShowTiming(first) << "\n";
    out << "  ready in the grid (query, footer, first paint): " << ShowTiming(grid) << "\n";
    out << "  ratio grid / SQLite at its best (cpu): "
        << QString::number(grid.Cpu / bound.stepRead.Cpu, 'f', 2) << " against stepping and reading ("
        << Ms(bound.stepRead.Cpu) << "), " << QString::number(grid.Cpu / bound.stepOnly.Cpu, 'f', 2)
        << " against stepping alone (" << Ms(bound.stepOnly.Cpu) << ")\n";
    out << "  ratio grid / SQLite at its best (wall): "
        << QString::number(grid.Wall / bound.stepRead.Wall, 'f', 2) << "\n";
    out.flush();
}

// Scrolls the grid from top to bottom in steps, rendering each; milliseconds per step.
double ScrollTime(DataGrid* grid, int steps) {
    QScrollBar* bar = grid->verticalScrollBar();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i <= steps; ++i) {
        bar->setValue(static_cast<int>(static_cast<qint64>(bar->maximum()) * i / steps));
        grid->viewport()->grab();
    }
    return timer.nsecsElapsed() / 1e6 / (steps + 1);
}

// As the user asks: 确定 in the query window with its first choices (every row), to the first
// screen of rows painted and to the whole result painted with its footer, as wall-clock time.
// pairedBound, when given, runs the bound once and returns its wall time: it runs before each
// click, so that each ratio compares two runs under the same load of a shared machine, and on the
// same processors (serverPids: the server processes serving the program and the bound).
void ClickToFirstScreen(DataGrid* grid, QDialog* window, const char* okButton, double boundWallMs,
                        const char* boundName, const std::function<double()>& pairedBound = {},
                        const std::vector<int>& serverPids = {}) {
    FirstScreenClock screen(grid);
    std::vector<double> firstScreens, wholes, pairedRatios;
    for (int run = 0; run < 6; ++run) {
        if (pairedBound)
            PinForPair(run, serverPids);
        const double boundMs = pairedBound ? pairedBound() : 0;
        window->show();
        QElapsedTimer clock;
        screen.Start();
        clock.start();
        window->findChild<QAbstractButton*>(QLatin1String(okButton))->click();
        grid->viewport()->grab();
        if (run == 0)
            continue; // the warm-up
        firstScreens.push_back(screen.ShownMs());
        wholes.push_back(clock.nsecsElapsed() / 1e6);
        if (pairedBound)
            pairedRatios.push_back(wholes.back() / boundMs);
    }
    if (pairedBound)
        UnpinPairs(serverPids);
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::sort(firstScreens.begin(), firstScreens.end());
    std::sort(wholes.begin(), wholes.end());
    out << "  确定 in the query window -> first screen painted (" << screen.RowsShown() << " rows): best "
        << Ms(firstScreens.front()) << ", median " << Ms(median(firstScreens)) << " (limit 100 ms)\n";
    out << "  确定 in the query window -> every row painted with the footer: best " << Ms(wholes.front())
        << ", median " << Ms(median(wholes)) << "; ratio to " << boundName << " "
        << QString::number(wholes.front() / boundWallMs, 'f', 2) << "\n";
    if (pairedBound)
        out << "  the same, each click paired with a run of the bound just before it: median ratio "
            << QString::number(median(pairedRatios), 'f', 2) << "\n";
    out.flush();
}

// One result page: SQLite at its best for the result the page shows, the data layer's load of the
// page's text, the page filled and painted, and scrolling through it. candidates[0] is the
// program's own text.
DataGrid* MeasureResultPage(const QString& path, const char* what, const std::vector<Candidate>& candidates,
                            int page, DataGrid* grid, const std::function<void()>& fill, QDialog* window,
                            const char* okButton) {
    out << what << "\n";
    const Bound bound = BestOfSqlite(path, candidates, out);
    const Timing open = QueryOpenTime(candidates[0].sql);
    const Timing first = FirstOpenTime(candidates[0].sql);
    FormMain->ShowPage(TFormMain::Page(page));
    const Timing ready = Time([&] {
        fill();
        grid->viewport()->grab();
    });
    PrintFigures(what, grid->model()->rowCount(), bound, open, first, ready);
    sqlite3* boundEngine = OpenEngine(path, bound.setting);
    ClickToFirstScreen(grid, window, okButton, bound.stepRead.Wall, "SQLite at its best", [&] {
        QElapsedTimer clock;
        clock.start();
        StepAll(boundEngine, bound.sql, true);
        return clock.nsecsElapsed() / 1e6;
    });
    sqlite3_close(boundEngine);
    out.flush();
    out << "  the rows in the grid equal SQLite's: "
        << (DigestOf(*grid->BoundQuery()) == bound.digest ? "yes" : "NO, they differ") << "\n";
    out << "  scrolling top to bottom in 200 steps: " << QString::number(ScrollTime(grid, 200), 'f', 2)
        << " ms per rendered step\n";
    return grid;
}

// The server at its best for a result: a statement in the server's dialect sent whole on a
// connection of its own with the program's session settings, every value read.
class ServerBound {
public:
    ServerBound(const QString& server, const QString& jetSql)
        : text(ShareDataModule->ADOConnection1.EngineSql(jetSql).toUtf8()) {
        QString problem;
        connection = PQconnectdb(PgBackend::ConnectOptions(server, &problem).toUtf8().constData());
    }
    ~ServerBound() { PQfinish(connection); }
    int ServerPid() const { return PQbackendPID(connection); }
    ServerBound(const ServerBound&) = delete;
    ServerBound& operator=(const ServerBound&) = delete;

    // One run: the whole result at once (PQexec), and row by row as it arrives (no result held
    // whole); the wall time of the faster, 1e12 when nothing was read.
    double RunMs(int* rows = nullptr) {
        double best = 1e12;
        for (bool singleRows : {false, true}) {
            QElapsedTimer clock;
            clock.start();
            size_t bytes = 0;
            int count = 0;
            if (!singleRows) {
                PGresult* result = PQexec(connection, text.constData());
                count = PQntuples(result);
                ReadAll(result, &bytes);
                PQclear(result);
            } else if (PQsendQuery(connection, text.constData())) {
                PQsetSingleRowMode(connection); // if refused, the whole result comes as one
                while (PGresult* result = PQgetResult(connection)) {
                    count += PQntuples(result);
                    ReadAll(result, &bytes);
                    PQclear(result);
                }
            }
            if (rows)
                *rows = count;
            if (bytes > 0)
                best = std::min(best, clock.nsecsElapsed() / 1e6);
        }
        return best;
    }
    // The best of five runs after a warm-up.
    double BestMs(int* rows) {
        RunMs(rows);
        double best = 1e12;
        for (int run = 0; run < 5; ++run)
            best = std::min(best, RunMs(rows));
        return best;
    }

private:
    // Every value of a result read once, as a client would copy it.
    static void ReadAll(PGresult* result, size_t* bytes) {
        for (int r = 0; r < PQntuples(result); ++r)
            for (int c = 0; c < PQnfields(result); ++c)
                *bytes += static_cast<size_t>(PQgetlength(result, r, c)) + (PQgetvalue(result, r, c)[0] != 0);
    }

    QByteArray text;
    PGconn* connection = nullptr;
};

// The two result grids on the server's books: 确定 to the first screen and to every row, against
// the server at its best for the same statement.
void MeasureOnServer(const QString& server) {
    struct Grid {
        const char* what;
        std::vector<Candidate> candidates; // the first is the program's statement
        TFormMain::Page page;
        DataGrid* grid;
        QDialog* window;
        const char* okButton;
    };
    const Grid grids[] = {
        {"document query", DocumentCandidates(), TFormMain::PageBillReport, FormMain->DBGridEh2,
         FormBillReport, "SpeedButton1"},
        {"voucher query",
         {{"the program's statement", MoneyReportRunText(MoneyReportSelect(), QString(), 0)},
          {"an explicit join of the vouchers with their accounts",
           QStringLiteral(
               "Select MoneyIndex,MoneyCreateTime,MoneySerial,AccountName,MoneyUser,MoneyIn,MoneyOut,"
               "MoneySum,MoneyMan,MoneyReason,MoneyType,MoneyToken,MoneyRemark From MoneyTable "
               "Inner Join Account On AccountIndex = MoneyAccount Order By MoneyCreateTime,MoneyIndex")}},
         TFormMain::PageMoneyReport,
         FormMain->DBGridEh1,
         FormMoneyReport,
         "BitBtn1"},
    };
    for (const Grid& g : grids) {
        out << g.what << " on the server\n";
        out << "  each statement on a connection of its own, every value read, the faster of the whole "
               "result at once and row by row (best of five):\n";
        std::unique_ptr<ServerBound> best;
        double bound = 1e12;
        int rows = -1;
        QString bestWhat;
        for (const Candidate& candidate : g.candidates) {
            auto run = std::make_unique<ServerBound>(server, candidate.sql);
            int count = 0;
            const double ms = run->BestMs(&count);
            if (rows < 0)
                rows = count;
            out << "    " << candidate.what << ": "
                << (ms >= 1e12 ? QStringLiteral("no result") : Ms(ms) + QStringLiteral(" wall")) << ", "
                << count << " rows\n";
            if (count == rows && ms < bound) {
                bound = ms;
                best = std::move(run);
                bestWhat = QLatin1String(candidate.what);
            }
        }
        if (!best) {
            out << "  no statement gave a result\n";
            continue;
        }
        out << "  the bound (" << rows << " rows, as many as the program's statement gives): " << bestWhat
            << ", " << Ms(bound) << " wall\n";
        FormMain->ShowPage(g.page);
        ClickToFirstScreen(g.grid, g.window, g.okButton, bound, "the server at its best",
                           [&] { return best->RunMs(); },
                           {best->ServerPid(), PQbackendPID(ShareDataModule->ADOConnection1.ServerHandle())});
        out << "  rows in the grid: " << g.grid->model()->rowCount() << "\n";
    }
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc < 2 || argc > 3 || !QFileInfo(QString::fromLocal8Bit(argv[1])).isFile()) {
        out << "usage: kestrel_bench_queries PATH-OF-A-LARGE-Kestrel.mdb [CONNECTION-STRING]\n"
               "  (kestrel_makebenchdb writes one); with a connection string, the grids on the server's\n"
               "  copy of the books (kestrel_copybooks FILE postgresql:CONNECTION-STRING)\n";
        return 2;
    }
    const QString path = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const QString server = argc == 3 ? QString::fromLocal8Bit(argv[2]) : QString();
    QTemporaryDir folder;
    if (!StartAsUser(folder.path(), path, server, out))
        return 1;
    if (!server.isEmpty()) {
        MeasureOnServer(server);
        DestroyForms();
        return 0;
    }

    // Documents: every document with its received and open amounts, ordered by date.
    const QString bills = AllDocumentsBase();
    const QString billColumns = QStringLiteral("BillMan,BillReason,BillState,BillRemark");
    const QString billHead =
        QStringLiteral("Select BillIndex,BillCreateTime,BillSerial,BillKind,BillUser,BillSum,");
    const QString byDate = QStringLiteral(" Order By BillCreateTime,BillIndex");
    const std::vector<Candidate> billCandidates = DocumentCandidates();
    DataGrid* billGrid = MeasureResultPage(
        path, "document query", billCandidates, TFormMain::PageBillReport, FormMain->DBGridEh2,
        [&] { FormMain->FillBillReport(bills); }, FormBillReport, "SpeedButton1");
    out << "  footer: " << billGrid->FooterText(0) << ", " << billGrid->FooterText(4) << ", "
        << billGrid->FooterText(5) << ", " << billGrid->FooterText(6) << "\n";
    {
        sqlite3* engine = OpenEngine(path, {"memory map", {QStringLiteral("PRAGMA mmap_size = 1073741824")}});
        const Timing floor = Time([&] {
            StepAll(engine,
                    billHead + billColumns + QStringLiteral(" From Bill Where (BillIndex > 1)") + byDate,
                    true);
        });
        sqlite3_close(engine);
        out << "  for comparison, the bare list of documents by date without amounts received: "
            << ShowTiming(floor) << "\n";
    }

    // Vouchers: every voucher joined with its account, ordered by date.
    const QString vouchers = MoneyReportSelect();
    const QString moneyColumns =
        QStringLiteral("Select MoneyIndex,MoneyCreateTime,MoneySerial,AccountName,MoneyUser,MoneyIn,MoneyOut,"
                       "MoneySum,MoneyMan,MoneyReason,MoneyType,MoneyToken,MoneyRemark From ");
    const std::vector<Candidate> moneyCandidates = {
        {"the program's statement", MoneyReportRunText(vouchers, QString(), 0)},
        {"sorted after a pass over the table",
         moneyColumns + QStringLiteral("Account,MoneyTable Where (AccountIndex = MoneyAccount) Order By "
                                       "+MoneyCreateTime,MoneyIndex")},
        {"read in date order from the date index",
         moneyColumns + QStringLiteral("MoneyTable Indexed By IX_MoneyCreateTime Cross Join Account Where "
                                       "(AccountIndex = MoneyAccount) Order By MoneyCreateTime,MoneyIndex")},
    };
    MeasureResultPage(
        path, "voucher query", moneyCandidates, TFormMain::PageMoneyReport, FormMain->DBGridEh1,
        [&] { FormMain->FillMoneyReport(vouchers); }, FormMoneyReport, "BitBtn1");

    DestroyForms();
    return 0;
}
