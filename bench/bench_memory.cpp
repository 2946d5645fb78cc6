// The memory the result grids take as a user fills them: the program started as it starts (a
// folder of its own holding a copy of the books, the main window shown, signed in as 总经理), then every
// document in the document result (业务报表) and every voucher in the voucher result (财务报表), each grid
// painted; the process's resident memory before, after each result and with both, against the goal of 250 MB
// with both results loaded. Memory freed by the allocator is given back before each reading, so the figures
// are what the program holds. On the file, the books' pages that the reads mapped are let go once the program
// has waited a while (the results shown, nothing run); that reading follows, and the price of it: the
// document query run again with the pages let go, and once more with them mapped.
//
// usage: kestrel_bench_memory PATH-OF-A-LARGE-Kestrel.mdb [CONNECTION-STRING]
//   with a connection string, the books on that server (a copy of the file: kestrel_copybooks)
#include "BenchPaint.h"
#include "BenchTiming.h"
#include "kit/DataGrid.h"
#include "reports/ReportQueries.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

QTextStream out(stdout);

// Resident memory of the process in MB (10^6 bytes).
Resident ResidentMB() {
    Resident r = ResidentKiB();
    for (double* figure : {&r.Whole, &r.Own, &r.Mapped})
        *figure = *figure * 1024.0 / 1e6;
    return r;
}

QString Shown(const Resident& r) {
    return QStringLiteral("%1 MB resident (own %2 MB, mapped files %3 MB)")
        .arg(QString::number(r.Whole, 'f', 1), QString::number(r.Own, 'f', 1),
             QString::number(r.Mapped, 'f', 1));
}

QString Text(double value, int decimals = 1) {
    return QString::number(value, 'f', decimals);
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc < 2 || !QFileInfo(QString::fromLocal8Bit(argv[1])).isFile()) {
        out << "usage: kestrel_bench_memory PATH-OF-A-LARGE-Kestrel.mdb [CONNECTION-STRING]\n";
        return 2;
    }
    const QString path = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const QString server = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    QTemporaryDir folder;
    if (!StartAsUser(folder.path(), path, server, out))
        return 1;
    const Resident started = ResidentMB();

    QElapsedTimer clock;
    clock.start();
    FormMain->PageControl1->setCurrentIndex(TFormMain::PageBillReport);
    FormMain->FillBillReport(BillReportSelect() + QStringLiteral("(BillIndex > 1)"));
    FormMain->DBGridEh2->viewport()->grab();
    const qint64 documentsMs = clock.restart();
    const Resident withDocuments = ResidentMB();

    FormMain->PageControl1->setCurrentIndex(TFormMain::PageMoneyReport);
    FormMain->FillMoneyReport(MoneyReportSelect());
    FormMain->DBGridEh1->viewport()->grab();
    const qint64 vouchersMs = clock.restart();
    const Resident withBoth = ResidentMB();

    // The program waits in its event loop, as it does while the user reads the results.
    QElapsedTimer waited;
    waited.start();
    const int idleMs = ShareDataModule->ADOConnection1.MappedPagesIdleMs;
    while (waited.elapsed() < idleMs + 500)
        app.processEvents(QEventLoop::AllEvents, 50);
    const Resident idle = ResidentMB();
    auto documentsAgain = [&] {
        clock.restart();
        FormMain->PageControl1->setCurrentIndex(TFormMain::PageBillReport);
        FormMain->FillBillReport(QString());
        FormMain->DBGridEh2->viewport()->grab();
        return clock.elapsed();
    };
    const qint64 againReleasedMs = documentsAgain();
    const qint64 againMappedMs = documentsAgain();

    out << "books: " << (server.isEmpty() ? QStringLiteral("the file ") + path : QStringLiteral("a server"))
        << "\n";
    out << "  program started, main window shown: " << Shown(started) << "\n";
    out << "  " << FormMain->BReportADOQuery.RecordCount() << " documents in their grid (" << documentsMs
        << " ms): " << Shown(withDocuments) << "\n";
    out << "  " << FormMain->MReportADOQuery.RecordCount() << " vouchers in their grid (" << vouchersMs
        << " ms): " << Shown(withBoth) << "\n";
    out << "  after " << Text((idleMs + 500) / 1000.0) << " s without a query: " << Shown(idle) << "\n";
    out << "  the document query again: " << againReleasedMs << " ms after that wait, " << againMappedMs
        << " ms right after it\n";
    out << "  both results loaded: " << Text(withBoth.Whole) << " MB resident, ratio "
        << Text(withBoth.Whole / 250.0, 2) << " to the goal of 250 MB; the program's own memory "
        << Text(withBoth.Own) << " MB, ratio " << Text(withBoth.Own / 250.0, 2) << "\n";
    out << "  both results kept, the program waiting: " << Text(idle.Whole) << " MB resident, ratio "
        << Text(idle.Whole / 250.0, 2) << " to the goal of 250 MB\n";
    return 0;
}
