// Times the document list preview as the user waits for it, on the whole document result (the
// query run and shown in the grid first):
//  - from 打印列表 to the first page of the preview painted (a paint of the pages seen);
//  - from the click on 末页, and from the End key in the pages, to the last page painted;
//  - the program's own resident memory the open preview adds, against that of the result in the grid.
// Each against its goal: 150 ms, 100 ms, 1.2 times the result's memory. Times are the best and the
// median of several rounds after a warm-up, as wall-clock time and as the CPU time of the program's
// thread. With a connection string the books are read from that PostgreSQL server instead.
//
// usage: kestrel_bench_preview_paint PATH-OF-A-LARGE-Kestrel.mdb [CONNECTION-STRING] [rounds]
// With KESTREL_SHOTS naming a folder, pictures of the first and the last page are saved there.
#include "BenchPaint.h"
#include "BenchProgram.h"
#include "BenchTiming.h"
#include "foundation/IniFile.h"
#include "kit/DataGrid.h"
#include "kit/ErrorHandler.h"
#include "kit/report/PageRenderer.h"
#include "kit/report/ReportEngine.h"
#include "kit/report/ReportPreview.h"
#include "mainwindow/MainForm.h"
#include "reports/Printing.h"
#include "reports/ReportQueries.h"
#include "signin/LoginForm.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <vector>

namespace {

QTextStream out(stdout);

constexpr double FirstPageGoalMs = 150;
constexpr double LastPageGoalMs = 100;
constexpr double MemoryGoal = 1.2; // the preview's memory over the result's

double Best(const std::vector<double>& values) {
    return values.empty() ? -1 : *std::min_element(values.begin(), values.end());
}

// The program's application, telling which page is at the top of a preview whenever its pages have
// been painted.
class PaintClock : public KestrelApplication {
public:
    using KestrelApplication::KestrelApplication;
    std::function<void(PreviewPages* pages)> PreviewPainted;

    bool notify(QObject* receiver, QEvent* event) override {
        const bool paint = event->type() == QEvent::Paint;
        const bool result = KestrelApplication::notify(receiver, event);
        if (paint && PreviewPainted) {
            auto* widget = qobject_cast<QWidget*>(receiver);
            if (auto* pages = widget ? qobject_cast<PreviewPages*>(widget->parentWidget()) : nullptr)
                PreviewPainted(pages);
        }
        return result;
    }
};

// The texts of a page as drawn, in one text: the last page must read the same every time.
QString PageTexts(const PreparedReport& report, int page) {
    QStringList texts;
    for (const PageRenderer::PageText& text : PageRenderer::Texts(report, page))
        texts << text.Text;
    return texts.join(QLatin1Char('|'));
}

struct PrintRound {
    Timing firstPage{-1, -1};
    Timing lastPage{-1, -1};
    bool byKey = false;
    double residentOpen = 0; // MiB with the preview open on its last page
    int pages = 0;
    QString lastPageTexts;
};

// Saves a picture of the preview window into the folder KESTREL_SHOTS names, if it names one.
void SaveShot(QWidget* preview, const QString& name) {
    const QString folder = qEnvironmentVariable("KESTREL_SHOTS");
    if (!folder.isEmpty())
        preview->grab().save(QDir(folder).filePath(name));
}

// One print of the list: 打印列表 triggered, the first page's paint awaited, then the last page
// asked for (the 末页 button, or the End key in the pages) and its paint awaited; the preview is
// then closed. shots: pictures of the first and the last page are saved (outside the timing).
PrintRound PrintList(PaintClock& app, bool byKey, bool shots = false) {
    PrintRound round;
    round.byKey = byKey;
    enum class Step { FirstPage, Clicking, LastPage, Done } step = Step::FirstPage;
    QElapsedTimer timer;
    double cpuStart = ThreadCpuMs();
    app.PreviewPainted = [&](PreviewPages* pages) {
        auto* preview = qobject_cast<ReportPreview*>(pages->window());
        if (!preview || !preview->Prepared())
            return;
        const PreparedReport& report = *preview->Prepared();
        if (step == Step::FirstPage && pages->CurrentPage() == 0) {
            round.firstPage = {ThreadCpuMs() - cpuStart, timer.nsecsElapsed() / 1e6};
            round.pages = report.PageCount();
            step = Step::Clicking;
            // The user's next step, once this paint has ended.
            QTimer::singleShot(0, preview, [&, preview] {
                if (shots)
                    SaveShot(preview, QStringLiteral("list-preview-first-page.png"));
                step = Step::LastPage;
                cpuStart = ThreadCpuMs();
                timer.restart();
                if (byKey) {
                    QKeyEvent press(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
                    QKeyEvent release(QEvent::KeyRelease, Qt::Key_End, Qt::NoModifier);
                    QApplication::sendEvent(preview->Pages, &press);
                    QApplication::sendEvent(preview->Pages, &release);
                } else {
                    preview->LastButton->click();
                }
            });
        } else if (step == Step::LastPage && pages->CurrentPage() == report.PageCount() - 1) {
            round.lastPage = {ThreadCpuMs() - cpuStart, timer.nsecsElapsed() / 1e6};
            step = Step::Done;
            QTimer::singleShot(0, preview, [&, preview] {
                round.residentOpen = ResidentMiB();
                if (shots)
                    SaveShot(preview, QStringLiteral("list-preview-last-page.png"));
                round.lastPageTexts = PageTexts(*preview->Prepared(), preview->Prepared()->PageCount() - 1);
                preview->reject();
            });
        }
    };
    // A preview that never gets there is closed after a while rather than waited for.
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [] {
        if (auto* preview = qobject_cast<ReportPreview*>(QApplication::activeModalWidget()))
            preview->reject();
    });
    giveUp.start(20000);
    timer.start();
    cpuStart = ThreadCpuMs();
    FormMain->ActionPrintBillReport->trigger();
    app.PreviewPainted = {};
    return round;
}

QString Figure(double value, int decimals = 0) {
    return value < 0 ? QStringLiteral("-") : QString::number(value, 'f', decimals);
}

void ShowFigure(const char* what, const std::vector<double>& wall, const std::vector<double>& cpu,
                double goal) {
    const double best = Best(wall);
    const double median = Median(wall);
    out << QStringLiteral("  %1 wall best %2 ms, median %3 ms; cpu best %4 ms, median %5 ms; goal %6 ms, "
                          "ratio (median wall / goal) %7 %8\n")
               .arg(QString::fromUtf8(what), -30)
               .arg(Figure(best), 4)
               .arg(Figure(median), 4)
               .arg(Figure(Best(cpu)), 4)
               .arg(Figure(Median(cpu)), 4)
               .arg(goal)
               .arg(median < 0 ? QStringLiteral("-") : QString::number(median / goal, 'f', 2))
               .arg(median >= 0 && median < goal ? QStringLiteral("met") : QStringLiteral("NOT MET"));
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    PaintClock app(argc, argv);
    if (argc < 2 || !QFileInfo(QString::fromLocal8Bit(argv[1])).isFile()) {
        out << "usage: kestrel_bench_preview_paint PATH-OF-A-LARGE-Kestrel.mdb [CONNECTION-STRING] "
               "[rounds]\n";
        return 2;
    }
    const QString path = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    QString server;
    int rounds = 7;
    for (int i = 2; i < argc; ++i) {
        bool number = false;
        const int value = QString::fromLocal8Bit(argv[i]).toInt(&number);
        if (number)
            rounds = std::max(1, value);
        else
            server = QString::fromLocal8Bit(argv[i]);
    }
    // The program as it starts: its folder holding the books (or naming the server), the main window
    // shown, signed in as 总经理.
    QTemporaryDir folder;
    if (!MakeProgramFolder(folder.path(), path, server)) {
        out << "cannot make the program's folder in " << folder.path() << "\n";
        return 1;
    }
    SetProgramFolder(folder.path());
    Prompts::Install(std::make_unique<BenchPrompts>(out));
    CreateForms();
    FormMain->show();
    const QString bills = BillReportSelect() + QStringLiteral("(BillIndex > 1)");

    int result = 0;
    // After the start-up the window's first show runs (books opened, signed in).
    QTimer::singleShot(0, &app, [&] {
        if (CurrentRole.isEmpty() || !ShareDataModule->ADOConnection1.Connected()) {
            out << "not signed in\n";
            QApplication::exit(1);
            return;
        }
        FormMain->PageControl1->setCurrentIndex(TFormMain::PageBillReport);
        FormMain->BReportADOQuery.Close();
        const double before = ResidentMiB();
        FormMain->FillBillReport(bills);
        FormMain->DBGridEh2->viewport()->grab();
        const double withResult = ResidentMiB();
        const int rows = FormMain->BReportADOQuery.RecordCount();

        // A warm-up print (fonts and glyphs loaded), then the rounds, the click and the key in turn.
        const PrintRound warmUp = PrintList(app, false, true);
        std::vector<double> firstWall, firstCpu, clickWall, clickCpu, keyWall, keyCpu, added;
        int pages = warmUp.pages;
        bool same = true;
        for (int i = 0; i < rounds; ++i) {
            const double base = ResidentMiB();
            const PrintRound round = PrintList(app, i % 2 == 1);
            if (round.firstPage.Wall < 0) {
                out << "  round " << i + 1 << ": no first page painted\n";
                continue;
            }
            firstWall.push_back(round.firstPage.Wall);
            firstCpu.push_back(round.firstPage.Cpu);
            if (round.lastPage.Wall < 0) {
                out << "  round " << i + 1 << ": the last page was not painted\n";
            } else {
                (round.byKey ? keyWall : clickWall).push_back(round.lastPage.Wall);
                (round.byKey ? keyCpu : clickCpu).push_back(round.lastPage.Cpu);
                added.push_back(round.residentOpen - base);
                same = same && round.pages == pages && round.lastPageTexts == warmUp.lastPageTexts;
            }
            out << "  round " << i + 1 << ": first page " << Figure(round.firstPage.Wall)
                << " ms, last page (" << (round.byKey ? "End key" : "末页 click") << ") "
                << Figure(round.lastPage.Wall) << " ms, memory added " << Figure(round.residentOpen - base, 1)
                << " MiB\n";
            out.flush();
        }
        const double resultMiB = withResult - before;
        const double addedMiB = Median(added);
        out << "document list preview, " << rows << " documents, " << pages << " pages, on "
            << (server.isEmpty() ? "the SQLite file" : "PostgreSQL") << "; " << rounds << " rounds\n";
        ShowFigure("打印列表 to the first page painted:", firstWall, firstCpu, FirstPageGoalMs);
        ShowFigure("末页 click to the last page painted:", clickWall, clickCpu, LastPageGoalMs);
        ShowFigure("End key to the last page painted:", keyWall, keyCpu, LastPageGoalMs);
        out << "  memory: the result in the grid " << Figure(resultMiB, 1) << " MiB; the open preview adds "
            << Figure(addedMiB, 1) << " MiB (median); ratio added / result "
            << QString::number(addedMiB / std::max(0.1, resultMiB), 'f', 3) << ", goal under " << MemoryGoal
            << " " << (addedMiB < MemoryGoal * resultMiB ? "met" : "NOT MET") << "\n";
        // Where the first page's time goes: the template read, the layout, and the rest (the progress
        // and preview windows made and shown, the first page drawn).
        std::vector<double> load, layout;
        Report& report = FormMain->frReport3;
        for (int i = 0; i < rounds; ++i) {
            QElapsedTimer timer;
            timer.start();
            report.LoadFromFile(TemplatePath(ListTemplate(true, ReadPrintType(IniFileName))));
            load.push_back(timer.nsecsElapsed() / 1e6);
            timer.restart();
            const auto prepared = report.Prepare();
            layout.push_back(timer.nsecsElapsed() / 1e6);
        }
        out << "  of the first page: template read " << Figure(Median(load), 1) << " ms, layout "
            << Figure(Median(layout), 1) << " ms (medians)\n";
        out << "  the last page read the same in every round: " << (same ? "yes" : "NO") << "\n";
        out.flush();
        result = same && firstWall.size() == static_cast<size_t>(rounds) ? 0 : 1;
        QApplication::exit(result);
    });
    app.exec();
    DestroyForms();
    return result;
}
