#include "ReportFixture.h"
#include "documents/BuySellForm.h"
#include "finance/GetPayForm.h"
#include "foundation/IniFile.h"
#include "foundation/JetSql.h"
#include "foundation/PublicFunction.h"
#include "foundation/ShareDM.h"
#include "kit/DataGrid.h"
#include "kit/GridFilterBar.h"
#include "kit/GridRows.h"
#include "kit/report/PageRenderer.h"
#include "kit/report/ReportPreview.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/SignInScripts.h"
#include "reports/ReportQueries.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <numeric>
#include <xlsxwriter.h>

// The result grids of pages 2 and 5 as a user works with them: sorting by a title click, the
// filter box with its footer, copying rows, the rows' context menu, amounts and column widths.
class TestResultGrid : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    // The rules, on their own.
    void amountText_data();
    void amountText();
    void amountTextKeepsTheProgramsRounding();
    void dateKeys_data();
    void dateKeys();
    void sortKeyKinds();
    void rowTextsFindEveryWord();
    void copiedTextPastesAsCells();

    // The windows, on both grids.
    void titleClicksSort_data();
    void titleClicksSort();
    void sortBoxAndArrowAgree_data();
    void sortBoxAndArrowAgree();
    void filterKeepsMatchingRowsAndTheirSums_data();
    void filterKeepsMatchingRowsAndTheirSums();
    void filterSurvivesRefreshAndCarriesIntoPrintAndExport_data();
    void filterSurvivesRefreshAndCarriesIntoPrintAndExport();
    void ctrlCCopiesSelectedRows_data();
    void ctrlCCopiesSelectedRows();
    void contextMenuOnARow_data();
    void contextMenuOnARow();
    void amountsRightAlignedWithTwoDecimals_data();
    void amountsRightAlignedWithTwoDecimals();
    void thousandsSeparatorsArePreference();
    void columnsFitTheLargestValues_data();
    void columnsFitTheLargestValues();
    void filterIsInstantOnALargeResult();
    void firstScreenShowsWhileTheRestLoad_data();
    void firstScreenShowsWhileTheRestLoad();
    void cellsLookAsTheStyleDrawsThem_data();
    void cellsLookAsTheStyleDrawsThem();
    void screenshots();

private:
    std::unique_ptr<TestProgram> program;
    struct Page {
        DataGrid* Grid;
        QComboBox* SortBox;
        GridFilterBar* Filter;
        Query* Result;
        QString Key;
        QString DateField;
        int PageIndex;
    };
    static Page PageOf(bool documents);
    static void RunAll(bool documents);
    static void ClickTitle(DataGrid* grid, int column);
    // The result keys in the order the grid shows them.
    static QList<int> ShownKeys(const Page& page);
    QMenu* OpenContextMenu(DataGrid* grid, int viewRow);
    // Shows the main window at 1366 x 768 as the program does, signed in as 总经理.
    void ShowWindow();
};

namespace {

// Documents and vouchers made by the database: amounts from cents to nine digits before the point,
// signed by kind; dates in three months, some with a time of day; customers whose names differ in
// letter case; serials out of step with the keys. Without vouchers, the documents alone.
void FillGeneratedBook(TestProgram& program, int count, bool vouchers = true) {
    // The indexes of the two tables are made again after the fill, as the books had them: one
    // sort each instead of a B-tree insert per row and index.
    QStringList names, indexes;
    {
        QSqlQuery q(ShareDataModule->ADOConnection1.Database());
        q.exec(program.OnServer()
                   ? QStringLiteral("Select indexname, indexdef From pg_indexes Where schemaname = "
                                    "current_schema() And lower(tablename) In ('bill', 'moneytable') "
                                    "And indexdef Not Like 'CREATE UNIQUE%'")
                   : QStringLiteral("Select name, sql From sqlite_master Where type = 'index' And sql Is Not "
                                    "Null And tbl_name In ('Bill', 'MoneyTable')"));
        while (q.next()) {
            names << q.value(0).toString();
            indexes << q.value(1).toString();
        }
    }
    for (const QString& name : names)
        program.Exec(QStringLiteral("Drop Index ") + name);
    program.Exec("Insert Into Account (AccountIndex, AccountName, AccountBase, AccountMan) Values "
                 "(2, '现金', 100, '财务主管'), (3, 'Bank of Asia', 0, '张三')");
    const QString numbers =
        QStringLiteral("With Recursive n(i) As (Select 1 Union All Select i + 1 From n Where i < %1) ")
            .arg(count);
    const QString amount =
        QStringLiteral("(Case When i % 97 = 0 Then 123456789.12 When i % 89 = 0 Then 98765432.1 "
                       "Else (((i % 100000) * 7919) % 1000000) / 100.0 End)");
    const QString date = QStringLiteral(
        "('2024-' || (10 + i % 3) || '-' || (10 + i % 19) || "
        "(Case When i % 7 = 0 Then ' 0' || (i % 10) || ':3' || (i % 6) || ':00' Else '' End))");
    const QString user = QStringLiteral(
        "(Case i % 5 When 0 Then '华东贸易' When 1 Then 'acme 公司' When 2 Then 'ACME 分店' When 3 "
        "Then '东方商贸' Else 'Zeta 商行' End)");
    program.Exec(
        QStringLiteral("Insert Into Bill (BillIndex, BillKind, BillSerial, BillCreateTime, BillUser, "
                       "BillSum, BillReason, BillState, BillRemark, BillMan) ") +
        numbers +
        QStringLiteral("Select i + 1, Case When i % 4 = 0 Then '采购开单' Else '销售开单' End, "
                       "Case When i % 4 = 0 Then 'CG' Else 'XS' End || (300000 - i), ") +
        date + QStringLiteral(", ") + user + QStringLiteral(", Case When i % 4 = 0 Then -1 Else 1 End * ") +
        amount +
        QStringLiteral(", '商品销售', Case When i % 2 = 0 Then '已发货' Else '已完成' End, "
                       "Case When i % 11 = 0 Then 'Remark Urgent' Else '' End, "
                       "Case When i % 3 = 0 Then '李四' Else '张三' End From n"));
    if (vouchers)
        program.Exec(
            QStringLiteral("Insert Into MoneyTable (MoneyIndex, MoneyAccount, MoneyBill, MoneySerial, "
                           "MoneyCreateTime, MoneyUser, MoneyReason, MoneyType, MoneyToken, "
                           "MoneyRemark, MoneyMan, MoneyIn, MoneyOut, MoneySum) ") +
            numbers +
            QStringLiteral("Select i + 1, 2 + i % 2, i + 1, Case When i % 3 = 0 Then 'FK' Else 'SK' "
                           "End || (500000 - i), ") +
            date + QStringLiteral(", ") + user +
            QStringLiteral(", '商品销售', '货款', '收据', Case When i % 13 = 0 Then 'paid in CASH' Else "
                           "'' End, Case When i % 3 = 0 Then '李四' Else '张三' End, "
                           "Case When i % 3 = 0 Then 0 Else ") +
            amount + QStringLiteral(" End, Case When i % 3 = 0 Then ") + amount +
            QStringLiteral(" Else 0 End, Case When i % 3 = 0 Then -1 Else 1 End * ") + amount +
            QStringLiteral(" From n"));
    for (const QString& index : indexes)
        program.Exec(index);
}

// Types text key by key, Chinese characters included.
void TypeText(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(widget, c.toLatin1());
        } else {
            QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

// A value as the grid shows it, computed here without the grid: amounts with two decimals.
QString Shown(const QVariant& value) {
    if (value.isNull())
        return QString();
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::LongLong ||
        value.typeId() == QMetaType::Int)
        return QString::number(value.toDouble(), 'f', 2);
    return value.toString();
}

QStringList Fields(bool documents) {
    return documents ? QStringList{"BillCreateTime", "BillSerial", "BillKind",  "BillUser",
                                   "BillSum",        "BillGet",    "BillOwe",   "BillMan",
                                   "BillReason",     "BillState",  "BillRemark"}
                     : QStringList{"MoneyCreateTime", "MoneySerial", "AccountName", "MoneyUser",
                                   "MoneyIn",         "MoneyOut",    "MoneySum",    "MoneyMan",
                                   "MoneyReason",     "MoneyType",   "MoneyToken",  "MoneyRemark"};
}

} // namespace

void TestResultGrid::init() {
    program = std::make_unique<TestProgram>();
    FormMain->SetWorkingDate(QDate(2024, 11, 15));
}

void TestResultGrid::cleanup() {
    FormMain->hide();
    program.reset();
}

TestResultGrid::Page TestResultGrid::PageOf(bool documents) {
    QWidget* sheet = documents ? FormMain->TabSheet2 : FormMain->TabSheet4;
    return documents ? Page{FormMain->DBGridEh2,
                            FormMain->ComboBox2,
                            sheet->findChild<GridFilterBar*>(),
                            &FormMain->BReportADOQuery,
                            "BillIndex",
                            "BillCreateTime",
                            2}
                     : Page{FormMain->DBGridEh1,
                            FormMain->ComboBox9,
                            sheet->findChild<GridFilterBar*>(),
                            &FormMain->MReportADOQuery,
                            "MoneyIndex",
                            "MoneyCreateTime",
                            5};
}

void TestResultGrid::RunAll(bool documents) {
    if (documents)
        FormMain->FillBillReport(BillQueryText(BillCriteria(), BillFilter));
    else
        FormMain->FillMoneyReport(MoneyQueryText(MoneyCriteria(), MoneyFilter));
    FormMain->PageControl1->setCurrentIndex(documents ? 2 : 5);
}

void TestResultGrid::ClickTitle(DataGrid* grid, int column) {
    QHeaderView* header = grid->horizontalHeader();
    grid->scrollTo(grid->model()->index(0, column));
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                    header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

QList<int> TestResultGrid::ShownKeys(const Page& page) {
    QList<int> keys;
    const int key = page.Result->FieldIndex(page.Key);
    for (int view = 0; view < page.Grid->model()->rowCount(); ++view)
        keys << page.Result->ValueAt(page.Grid->RowsModel()->SourceRow(view), key).toInt();
    return keys;
}

void TestResultGrid::ShowWindow() {
    QueueRoleSignIn(*program, QStringLiteral("总经理"), QString());
    FormMain->show();
    QTRY_COMPARE_WITH_TIMEOUT(program->Prompts().PendingScripts(), 0, 10000);
    QVERIFY(QTest::qWaitForWindowExposed(FormMain));
    FormMain->resize(1366, 768);
    program->Prompts().Clear();
}

QMenu* TestResultGrid::OpenContextMenu(DataGrid* grid, int viewRow) {
    const QPoint at = grid->visualRect(grid->model()->index(viewRow, 1)).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, grid->viewport()->mapToGlobal(at));
    QApplication::sendEvent(grid->viewport(), &event);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// ---- The rules

void TestResultGrid::amountText_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("thousands");
    QTest::addColumn<QString>("expected");
    QTest::newRow("whole") << 100.0 << false << "100.00";
    QTest::newRow("one decimal") << 1234.5 << false << "1234.50";
    QTest::newRow("cents") << 0.05 << false << "0.05";
    QTest::newRow("zero") << 0.0 << false << "0.00";
    QTest::newRow("negative") << -300.0 << false << "-300.00";
    QTest::newRow("binary tail of a sum") << 0.1 + 0.2 << false << "0.30";
    QTest::newRow("four stored decimals kept") << 2.1255 << false << "2.1255";
    QTest::newRow("nine digits") << 123456789.12 << false << "123456789.12";
    QTest::newRow("thousands") << 1234567.5 << true << "1,234,567.50";
    QTest::newRow("thousands negative") << -123456.0 << true << "-123,456.00";
    QTest::newRow("thousands exactly three digits") << -999.0 << true << "-999.00";
    QTest::newRow("thousands six digits") << 100000.0 << true << "100,000.00";
}

void TestResultGrid::amountText() {
    QFETCH(double, value);
    QFETCH(bool, thousands);
    QFETCH(QString, expected);
    QCOMPARE(AmountCellText(value, thousands), expected);
}

void TestResultGrid::amountTextKeepsTheProgramsRounding() {
    // The digits of a cell are those the program writes for the amount (RoundAmountText), only
    // padded to two decimals: over amounts of every size, halves of the fourth decimal included.
    QRandomGenerator random(20241211);
    for (int i = 0; i < 200000; ++i) {
        const double magnitude = std::pow(10.0, random.bounded(-5, 15));
        double value = (random.generateDouble() - 0.5) * magnitude;
        if (i % 3 == 0)
            value = std::round(value * 20000) / 20000; // on a half of the fourth decimal
        QString expected = RoundAmountText(value);
        if (!expected.contains('E')) {
            const qsizetype point = expected.indexOf('.');
            if (point < 0)
                expected += QStringLiteral(".00");
            else if (expected.size() - point - 1 < 2)
                expected += '0';
        }
        QCOMPARE(AmountCellText(value, false), expected);
    }
    QCOMPARE(AmountCellText(1e20, false), RoundAmountText(1e20));
    QCOMPARE(AmountCellText(-0.00004, false), QStringLiteral("0.00"));
}

void TestResultGrid::dateKeys_data() {
    QTest::addColumn<QString>("earlier");
    QTest::addColumn<QString>("later");
    QTest::newRow("days") << "2024-02-09"
                          << "2024-02-10";
    QTest::newRow("midnight before a time") << "2024-02-10"
                                            << "2024-02-10 00:00:01";
    QTest::newRow("times of a day") << "2024-02-10 09:15:00"
                                    << "2024-02-10 16:40:00";
    QTest::newRow("month over day") << "2024-01-31"
                                    << "2024-02-01";
    QTest::newRow("year") << "2023-12-31 23:59:59"
                          << "2024-01-01";
}

void TestResultGrid::dateKeys() {
    QFETCH(QString, earlier);
    QFETCH(QString, later);
    QVERIFY(!std::isnan(DateSortKey(earlier)));
    QVERIFY(!std::isnan(DateSortKey(later)));
    QVERIFY(DateSortKey(earlier) < DateSortKey(later));
    QVERIFY(std::isnan(DateSortKey(QStringLiteral("XS100001"))));
    QVERIFY(std::isnan(DateSortKey(QStringLiteral("2024-13-01"))));
}

void TestResultGrid::sortKeyKinds() {
    auto order = [](const QVariantList& values, bool descending = false) {
        const SortKey key = SortKey::Of(
            static_cast<int>(values.size()), [&](int row) { return values[row]; }, descending);
        QStringList texts;
        for (int row : SortedRows(static_cast<int>(values.size()), {key}))
            texts << values[row].toString();
        return std::make_pair(key.KeyKind(), texts);
    };
    // Numbers as numbers, not as their text; an empty value first.
    auto numbers = order({QVariant(9.5), QVariant(10.0), QVariant(-200.0), QVariant(), QVariant(100.0)});
    QCOMPARE(numbers.first, SortKey::Kind::Number);
    QCOMPARE(numbers.second, QStringList({"", "-200", "9.5", "10", "100"}));
    // Dates as dates, with and without a time of day; an empty date first.
    auto dates = order({"2024-02-10", "2024-02-09 18:00:00", "", "2024-02-10 08:00:00", "2024-02-09"});
    QCOMPARE(dates.first, SortKey::Kind::Date);
    QCOMPARE(dates.second,
             QStringList({"", "2024-02-09", "2024-02-09 18:00:00", "2024-02-10", "2024-02-10 08:00:00"}));
    // Text without regard to letter case; equal texts keep their order; descending turns it round.
    auto texts = order({"beta", "ACME", "Alpha", "acme", "东方"});
    QCOMPARE(texts.first, SortKey::Kind::Text);
    QCOMPARE(texts.second, QStringList({"ACME", "acme", "Alpha", "beta", "东方"}));
    QCOMPARE(order({"beta", "ACME", "Alpha", "acme"}, true).second,
             QStringList({"beta", "Alpha", "ACME", "acme"}));
    // Serials are text even when one looks like a number.
    QCOMPARE(order({"XS10", "XS9", "100"}).second, QStringList({"100", "XS10", "XS9"}));
    QVERIFY(CompareBookText(u"Acme", u"aCME") == 0);
    QVERIFY(CompareBookText(u"a", u"B") < 0);
}

void TestResultGrid::rowTextsFindEveryWord() {
    const std::vector<QStringList> rows = {
        {"2024-02-03", "XS100001", "东方商贸", "1000.00", "加急"},
        {"2024-02-10", "CG100001", "O'Neil 公司", "-300.00", "It's OK"},
        {"2024-01-20", "XS100002", "东方商贸", "250.00", ""},
    };
    RowTexts texts;
    texts.Build(3, [&](int row, QString* block) {
        for (const QString& cell : rows[static_cast<size_t>(row)])
            RowTexts::AddCell(block, cell);
    });
    const std::vector<int> all = {2, 0, 1}; // the order shown is kept
    auto match = [&](const QString& typed) { return texts.Matching(FilterWords(typed), all); };
    QCOMPARE(match(""), std::vector<int>({2, 0, 1}));
    QCOMPARE(match("东方"), std::vector<int>({2, 0}));
    QCOMPARE(match("o'neil"), std::vector<int>({1}));             // letter case ignored
    QCOMPARE(match("  东方   xs100001 "), std::vector<int>({0})); // every word, in any cell
    QCOMPARE(match("-300.00"), std::vector<int>({1}));
    QCOMPARE(match("2024-0"), std::vector<int>({2, 0, 1}));
    QCOMPARE(match("商贸1000"), std::vector<int>()); // a word never spans two cells
    QCOMPARE(match("nothing"), std::vector<int>());
    QCOMPARE(FilterWords(QStringLiteral(" A  b ")), QStringList({"a", "b"}));

    // Every row searched at once, or a few candidates one by one: the same rows, in the order given.
    RowTexts many;
    many.Build(40, [](int row, QString* block) {
        RowTexts::AddCell(block, QStringLiteral("行%1").arg(row));
        RowTexts::AddCell(block, row % 3 ? QStringLiteral("甲") : QStringLiteral("乙丙"));
    });
    std::vector<int> everyRow(40);
    std::iota(everyRow.begin(), everyRow.end(), 0);
    QCOMPARE(many.Matching(FilterWords("乙 行1"), everyRow), std::vector<int>({12, 15, 18}));
    QCOMPARE(many.Matching(FilterWords("行1 乙 乙"), everyRow), std::vector<int>({12, 15, 18}));
    QCOMPARE(many.Matching(FilterWords("乙 行1"), {15, 3, 13, 12}), std::vector<int>({15, 12}));
    QCOMPARE(many.Matching(FilterWords("丙甲"), everyRow), std::vector<int>());
}

void TestResultGrid::copiedTextPastesAsCells() {
    const QString text = TabSeparatedText({"单据编号", "备注信息"},
                                          {{"XS100001", "line\none"}, {"CG100001", "tab\there\r\n"}});
    QCOMPARE(text, QStringLiteral("单据编号\t备注信息\nXS100001\tline one\nCG100001\ttab here \n"));
    QCOMPARE(SortedByText(QStringLiteral("单据编号"), false), QStringLiteral("按单据编号升序"));
    QCOMPARE(SortedByText(QStringLiteral("单据编号"), true), QStringLiteral("按单据编号降序"));
    QCOMPARE(SortChoiceIndex({{0, false}, {3, false}, {4, true}}, 4, true), 2);
    QCOMPARE(SortChoiceIndex({{0, false}, {3, false}, {4, true}}, 4, false), -1);
}

// ---- The windows

void TestResultGrid::titleClicksSort_data() {
    QTest::addColumn<bool>("documents");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("kind"); // 0 number, 1 date, 2 text
    QTest::newRow("documents: amount as a number") << true << 4 << 0;
    QTest::newRow("documents: open amount as a number") << true << 6 << 0;
    QTest::newRow("documents: date with times") << true << 0 << 1;
    QTest::newRow("documents: serial as text") << true << 1 << 2;
    QTest::newRow("documents: customer as the books compare") << true << 3 << 2;
    QTest::newRow("vouchers: receipts as numbers") << false << 4 << 0;
    QTest::newRow("vouchers: signed sum as a number") << false << 6 << 0;
    QTest::newRow("vouchers: date with times") << false << 0 << 1;
    QTest::newRow("vouchers: account as text") << false << 2 << 2;
}

void TestResultGrid::titleClicksSort() {
    QFETCH(bool, documents);
    QFETCH(int, column);
    QFETCH(int, kind);
    FillGeneratedBook(*program, 3000);
    ShowWindow();
    RunAll(documents);
    const Page page = PageOf(documents);
    const Query& q = *page.Result;
    QCOMPARE(q.RecordCount(), 3000);
    const int field = q.FieldIndex(Fields(documents)[column]);
    const int dateField = q.FieldIndex(page.DateField);
    const int keyField = q.FieldIndex(page.Key);

    // The order computed here: the column by its kind, then date and key ascending. Each row's
    // values are read (and its dates parsed) once, not at every comparison.
    struct Row {
        double Number = 0;
        QDateTime Date;
        QString Text;
        QDateTime Created;
        int Key = 0;
    };
    std::vector<Row> values;
    for (int r = 0; r < q.RecordCount(); ++r) {
        const QVariant v = q.ValueAt(r, field);
        values.push_back(
            Row{kind == 0 ? v.toDouble() : 0.0, kind == 1 ? ParseStoredDate(v.toString()) : QDateTime(),
                kind == 2 ? v.toString() : QString(), ParseStoredDate(q.ValueAt(r, dateField).toString()),
                q.ValueAt(r, keyField).toInt()});
    }
    auto expected = [&](bool descending) {
        std::vector<int> rows(static_cast<size_t>(q.RecordCount()));
        std::iota(rows.begin(), rows.end(), 0);
        auto byColumn = [&](const Row& x, const Row& y) {
            int c = 0;
            if (kind == 0)
                c = x.Number < y.Number ? -1 : (x.Number > y.Number ? 1 : 0);
            else if (kind == 1)
                c = x.Date < y.Date ? -1 : (x.Date > y.Date ? 1 : 0);
            else
                c = x.Text.compare(y.Text, Qt::CaseInsensitive);
            return descending ? -c : c;
        };
        std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
            const Row& x = values[static_cast<size_t>(a)];
            const Row& y = values[static_cast<size_t>(b)];
            if (const int c = byColumn(x, y))
                return c < 0;
            if (x.Created != y.Created)
                return x.Created < y.Created;
            return x.Key < y.Key;
        });
        QList<int> keys;
        for (int row : rows)
            keys << values[static_cast<size_t>(row)].Key;
        return keys;
    };

    const QList<int> queryOrder = Keys(q, page.Key);
    // 创建时间 is sorted ascending already (按时间排): its first click turns the order round.
    const bool firstDescending = column == 0;
    QCOMPARE(page.Grid->horizontalHeader()->sortIndicatorSection(), 0);
    ClickTitle(page.Grid, column);
    QCOMPARE(page.Grid->SortColumn(), column);
    QCOMPARE(page.Grid->horizontalHeader()->sortIndicatorSection(), column);
    QCOMPARE(page.Grid->horizontalHeader()->sortIndicatorOrder(),
             firstDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
    QVERIFY(page.Grid->horizontalHeader()->isSortIndicatorShown());
    QCOMPARE(ShownKeys(page), expected(firstDescending));
    if (firstDescending) {
        ClickTitle(page.Grid, column);
        QCOMPARE(ShownKeys(page), expected(false));
    }
    if (kind == 0) {
        // Numbers, not texts: the first shown is the smallest.
        const double first = q.ValueAt(page.Grid->RowsModel()->SourceRow(0), field).toDouble();
        const double last = q.ValueAt(page.Grid->RowsModel()->SourceRow(2999), field).toDouble();
        QVERIFY(first <= last);
        QCOMPARE(first < 0, documents || column == 6); // purchases and payments are negative
    }
    ClickTitle(page.Grid, column);
    QCOMPARE(page.Grid->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    QCOMPARE(ShownKeys(page), expected(true));
    // The result itself stays as the query gave it; the footer is the whole result's still.
    QCOMPARE(Keys(q, page.Key), queryOrder);
    QCOMPARE(page.Grid->FooterText(0), QStringLiteral("共3000条"));
    // The current row stays on its record through a sort.
    page.Grid->setCurrentIndex(page.Grid->model()->index(10, 1));
    const int current = page.Grid->CurrentRow();
    ClickTitle(page.Grid, column);
    QCOMPARE(page.Grid->CurrentRow(), current);
    QVERIFY(program->Prompts().Messages.empty());
}

void TestResultGrid::sortBoxAndArrowAgree_data() {
    QTest::addColumn<bool>("documents");
    QTest::addColumn<int>("secondColumn"); // 按客户排 / 按帐户排
    QTest::addColumn<int>("amountColumn"); // 按金额排 (descending)
    QTest::newRow("documents") << true << 3 << 4;
    QTest::newRow("vouchers") << false << 2 << 6;
}

void TestResultGrid::sortBoxAndArrowAgree() {
    QFETCH(bool, documents);
    QFETCH(int, secondColumn);
    QFETCH(int, amountColumn);
    FillGeneratedBook(*program, 400);
    ShowWindow();
    RunAll(documents);
    const Page page = PageOf(documents);
    QHeaderView* header = page.Grid->horizontalHeader();
    // At first: 按时间排, the arrow up on 创建时间.
    QCOMPARE(page.SortBox->currentIndex(), 0);
    QCOMPARE(header->sortIndicatorSection(), 0);
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);

    // Choosing 按金额排 runs the query in its order and puts the arrow down on the amount.
    page.SortBox->setCurrentIndex(2);
    QCOMPARE(header->sortIndicatorSection(), amountColumn);
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    QCOMPARE(ShownKeys(page), Keys(*page.Result, page.Key)); // the query's own order is shown
    const QList<int> byAmount = ShownKeys(page);

    // A click on the customer (account) title: the box shows 按客户排 without running its query.
    ClickTitle(page.Grid, secondColumn);
    QCOMPARE(page.SortBox->currentIndex(), 1);
    QCOMPARE(Keys(*page.Result, page.Key), byAmount);
    // The query of 按客户排 gives the order the click gave.
    const QList<int> clicked = ShownKeys(page);
    page.SortBox->setCurrentIndex(0);
    page.SortBox->setCurrentIndex(1);
    QCOMPARE(Keys(*page.Result, page.Key), clicked);

    // A second click (descending) and a column no item sorts by: the box says what it is.
    ClickTitle(page.Grid, secondColumn);
    QCOMPARE(page.SortBox->currentIndex(), -1);
    QCOMPARE(page.SortBox->placeholderText(),
             SortedByText(page.Grid->Model()->Columns()[secondColumn].Title, true));
    ClickTitle(page.Grid, 1);
    QCOMPARE(page.SortBox->currentIndex(), -1);
    QCOMPARE(page.SortBox->placeholderText(), QStringLiteral("按单据编号升序"));
    // A refresh keeps the title sort; choosing an item again gives its order and arrow.
    const QList<int> bySerial = ShownKeys(page);
    FormMain->RefreshAll();
    QCOMPARE(ShownKeys(page), bySerial);
    QCOMPARE(page.SortBox->placeholderText(), QStringLiteral("按单据编号升序"));
    QCOMPARE(page.SortBox->currentIndex(), -1);
    page.SortBox->setCurrentIndex(0);
    QCOMPARE(header->sortIndicatorSection(), 0);
    QCOMPARE(ShownKeys(page), Keys(*page.Result, page.Key));
    QVERIFY(program->Prompts().Messages.empty());
}

void TestResultGrid::filterKeepsMatchingRowsAndTheirSums_data() {
    QTest::addColumn<bool>("documents");
    QTest::addColumn<QString>("typed");
    QTest::newRow("documents: customer part, other case") << true << "Acme";
    QTest::newRow("documents: two words") << true << "acme 已发货";
    QTest::newRow("documents: amount as shown") << true << "56789.12";
    QTest::newRow("documents: serial part") << true << "CG2999";
    QTest::newRow("documents: date with a time") << true << "10-16 0";
    QTest::newRow("documents: nothing matches") << true << "不存在的客户";
    QTest::newRow("vouchers: account in other case") << false << "BANK of";
    QTest::newRow("vouchers: remark and salesman") << false << "cash 李四";
    QTest::newRow("vouchers: serial part") << false << "FK49";
}

void TestResultGrid::filterKeepsMatchingRowsAndTheirSums() {
    QFETCH(bool, documents);
    QFETCH(QString, typed);
    FillGeneratedBook(*program, 2000);
    ShowWindow();
    RunAll(documents);
    QApplication::setActiveWindow(FormMain);
    QVERIFY(QTest::qWaitForWindowActive(FormMain));
    const Page page = PageOf(documents);
    const Query& q = *page.Result;
    QVERIFY(page.Filter);
    QCOMPARE(page.Filter->Label->buddy(), page.Filter->Edit);
    QVERIFY(page.Filter->State->isHidden());
    QVERIFY(page.Filter->ShowAll->isHidden());

    // Ctrl+F puts the focus into the box, from anywhere in the window.
    FormMain->PageControl1->setFocus();
    QTest::keyClick(FormMain, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), page.Filter->Edit);
    TypeText(page.Filter->Edit, typed);

    // The rows computed here: each word found, without regard to case, in a shown cell.
    const QStringList fields = Fields(documents);
    const QStringList words = typed.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QList<int> expected;
    double sums[3] = {0, 0, 0};
    for (int row = 0; row < q.RecordCount(); ++row) {
        bool all = true;
        for (const QString& word : words) {
            bool found = false;
            for (const QString& field : fields)
                found = found || Shown(q.ValueAt(row, q.FieldIndex(field))).toLower().contains(word);
            all = all && found;
        }
        if (!all)
            continue;
        expected << q.ValueAt(row, q.FieldIndex(page.Key)).toInt();
        for (int s = 0; s < 3; ++s)
            sums[s] += q.ValueAt(row, q.FieldIndex(fields[4 + s])).toDouble();
    }
    QCOMPARE(ShownKeys(page), expected);
    QCOMPARE(page.Grid->FooterText(0), QStringLiteral("共%1条").arg(expected.size()));
    for (int s = 0; s < 3; ++s)
        QCOMPARE(page.Grid->FooterText(4 + s), QString::number(sums[s], 'f', 2));
    QVERIFY(!page.Filter->State->isHidden());
    QCOMPARE(page.Filter->State->text(), FilterStateText(static_cast<int>(expected.size()), 2000));
    QVERIFY(!page.Filter->ShowAll->isHidden());

    // 显示全部 shows every row and the whole result's sums again.
    QTest::mouseClick(page.Filter->ShowAll, Qt::LeftButton);
    QVERIFY(page.Filter->Edit->text().isEmpty());
    QCOMPARE(page.Grid->model()->rowCount(), 2000);
    QCOMPARE(page.Grid->FooterText(0), QStringLiteral("共2000条"));
    QCOMPARE(page.Grid->FooterText(6), AmountCellText(q.ColumnSum(q.FieldIndex(fields[6])), false));
    QVERIFY(page.Filter->State->isHidden());
    QVERIFY(page.Filter->ShowAll->isHidden());
}

void TestResultGrid::filterSurvivesRefreshAndCarriesIntoPrintAndExport_data() {
    QTest::addColumn<bool>("documents");
    QTest::newRow("documents") << true;
    QTest::newRow("vouchers") << false;
}

void TestResultGrid::filterSurvivesRefreshAndCarriesIntoPrintAndExport() {
    QFETCH(bool, documents);
    FillGeneratedBook(*program, 300);
    RunAll(documents);
    const Page page = PageOf(documents);
    ClickTitle(page.Grid, 1); // by serial
    page.Filter->Edit->setText(QStringLiteral("华东"));
    const QList<int> shown = ShownKeys(page);
    QCOMPARE(shown.size(), 60);
    // A refresh (after an edit elsewhere) runs the query again: the filter and the sort stay.
    program->Exec(documents ? "Update Bill Set BillUser = '华东贸易' Where BillIndex = 3"
                            : "Update MoneyTable Set MoneyUser = '华东贸易' Where MoneyIndex = 3");
    FormMain->RefreshAll();
    QCOMPARE(page.Filter->Edit->text(), QStringLiteral("华东"));
    QCOMPARE(page.Grid->model()->rowCount(), 61);
    QCOMPARE(page.Grid->FooterText(0), QStringLiteral("共61条"));
    const QList<int> after = ShownKeys(page);

    // The list print shows the rows shown, in their order, and their totals.
    int printed = -1;
    QVariant firstSerial;
    QStringList lastPage;
    program->Prompts().QueueModal([&](QDialog* dialog) {
        auto* preview = qobject_cast<ReportPreview*>(dialog);
        QVERIFY(preview);
        for (const auto& [name, set] : preview->Prepared()->DataSetsUsed()) {
            printed = set->RowCount();
            firstSerial = set->Value(0, set->FieldIndex(documents ? "BillSerial" : "MoneySerial"));
        }
        const PreparedReport& report = *preview->Prepared();
        for (const auto& text : PageRenderer::Texts(report, report.PageCount() - 1))
            lastPage << text.Text;
    });
    (documents ? FormMain->ActionPrintBillReport : FormMain->ActionPrintMoneyReport)->trigger();
    QCOMPARE(printed, 61);
    const int key = page.Result->FieldIndex(page.Key);
    int firstRow = -1;
    for (int row = 0; row < page.Result->RecordCount(); ++row)
        if (page.Result->ValueAt(row, key).toInt() == after.first())
            firstRow = row;
    QCOMPARE(firstSerial, page.Result->ValueAt(
                              firstRow, page.Result->FieldIndex(documents ? "BillSerial" : "MoneySerial")));
    // The total line under the three amount columns (the voucher list also has a column titled
    // 合计): the sums of the rows shown.
    const qsizetype total = lastPage.lastIndexOf(QStringLiteral("合计"));
    QVERIFY(total >= 0);
    for (int column = 4; column <= 6; ++column)
        QCOMPARE(lastPage.value(total + column - 3), RoundAmountText(page.Grid->ShownSum(column)));

    // The export writes them too: 61 data rows after the title row.
    QTemporaryDir dir;
    const QString file = dir.filePath("rows.xlsx");
    program->Prompts().QueueFileName(file);
    (documents ? FormMain->ActionBExecel : FormMain->ActionMExcel)->trigger();
    QVERIFY(QFileInfo::exists(file));
    QVERIFY2(program->Prompts().Texts().isEmpty(), qPrintable(program->Prompts().Texts().join('|')));
    QCOMPARE(program->Prompts().OpenedWithDesktop, QStringList({file}));
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"),
                {QStringLiteral("-p"), file, QStringLiteral("xl/worksheets/sheet1.xml")});
    QVERIFY(unzip.waitForFinished(30000));
    const QString sheet = QString::fromUtf8(unzip.readAllStandardOutput());
    // The date line, the titles and one row per record shown: the last in sheet row 3 + 61.
    QCOMPARE(sheet.count(QStringLiteral("<row ")), 2 + 61);
    QVERIFY(sheet.contains(QStringLiteral("<row r=\"64\"")));
    QVERIFY(!sheet.contains(QStringLiteral("<row r=\"65\"")));
}

void TestResultGrid::ctrlCCopiesSelectedRows_data() {
    QTest::addColumn<bool>("documents");
    QTest::newRow("documents") << true;
    QTest::newRow("vouchers") << false;
}

void TestResultGrid::ctrlCCopiesSelectedRows() {
    QFETCH(bool, documents);
    FillGeneratedBook(*program, 50);
    ShowWindow();
    RunAll(documents);
    const Page page = PageOf(documents);
    FormMain->ShowThousands(true); // separators are shown but not copied
    DataGrid* grid = page.Grid;
    // Rows 5 and 2 picked with Ctrl held; they are copied in the order shown.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(5, 2)).center());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      grid->visualRect(grid->model()->index(2, 2)).center());
    QApplication::clipboard()->clear();
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    const QStringList lines = QApplication::clipboard()->text().split('\n');
    QCOMPARE(lines.size(), 4); // titles, two rows, the closing line break
    const QStringList titles = lines[0].split('\t');
    QCOMPARE(titles.first(), QStringLiteral("创建时间"));
    QCOMPARE(titles.size(), Fields(documents).size());
    const Query& q = *page.Result;
    for (int line = 1; line <= 2; ++line) {
        const int row = line == 1 ? 2 : 5;
        QStringList cells;
        for (const QString& field : Fields(documents))
            cells << Shown(q.ValueAt(row, q.FieldIndex(field)));
        QCOMPARE(lines[line].split('\t'), cells);
    }
    QVERIFY(lines[3].isEmpty());
    FormMain->ShowThousands(false);
}

void TestResultGrid::contextMenuOnARow_data() {
    QTest::addColumn<bool>("documents");
    QTest::newRow("documents") << true;
    QTest::newRow("vouchers") << false;
}

void TestResultGrid::contextMenuOnARow() {
    QFETCH(bool, documents);
    FillGeneratedBook(*program, 40);
    ShowWindow();
    RunAll(documents);
    const Page page = PageOf(documents);
    DataGrid* grid = page.Grid;
    const Query& q = *page.Result;

    // A right click on a row makes it the current row and offers the row actions.
    QMenu* menu = OpenContextMenu(grid, 7);
    QVERIFY(menu);
    QStringList texts;
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            texts << action->text();
    QCOMPARE(texts, QStringList({"复制", "打开", "打印", "导出Excel"}));
    QCOMPARE(grid->CurrentRow(), 7);
    QCOMPARE(menu->actions().first()->shortcut(), QKeySequence(QKeySequence::Copy));

    // 复制: the row under the titles.
    QApplication::clipboard()->clear();
    menu->actions().first()->trigger();
    menu->close();
    QCOMPARE(QApplication::clipboard()->text().count('\n'), 2);
    QVERIFY(QApplication::clipboard()->text().contains(
        q.ValueAt(7, q.FieldIndex(Fields(documents)[1])).toString()));

    // 打开: the editor of that record, as a double click opens it.
    qint64 opened = 0;
    program->Prompts().QueueModal([&](QDialog* dialog) {
        if (documents)
            opened = qobject_cast<TFormBuySell*>(dialog)->OpenBillIndex;
        else
            opened = qobject_cast<TFormGetPay*>(dialog)->OpenMoneyIndex;
    });
    menu = OpenContextMenu(grid, 7);
    for (QAction* action : menu->actions())
        if (action->text() == QStringLiteral("打开"))
            action->trigger();
    menu->close();
    QCOMPARE(opened, q.ValueAt(7, q.FieldIndex(page.Key)).toLongLong());

    // 打印: the list print of the rows shown.
    bool previewed = false;
    program->Prompts().QueueModal([&](QDialog* dialog) { previewed = qobject_cast<ReportPreview*>(dialog); });
    menu = OpenContextMenu(grid, 3);
    for (QAction* action : menu->actions())
        if (action->text() == QStringLiteral("打印"))
            action->trigger();
    menu->close();
    QVERIFY(previewed);

    // 导出Excel: the export, which asks where to save.
    program->Prompts().QueueFileName(QString()); // the user cancels the save dialog
    menu = OpenContextMenu(grid, 3);
    for (QAction* action : menu->actions())
        if (action->text() == QStringLiteral("导出Excel"))
            action->trigger();
    menu->close();
    QCOMPARE(program->Prompts().LastFileDialog.Title, QStringLiteral("导出Excel"));
    QCOMPARE(program->Prompts().PendingScripts(), 0);
    QVERIFY(program->Prompts().Texts().isEmpty());
}

void TestResultGrid::amountsRightAlignedWithTwoDecimals_data() {
    QTest::addColumn<bool>("documents");
    QTest::newRow("documents") << true;
    QTest::newRow("vouchers") << false;
}

void TestResultGrid::amountsRightAlignedWithTwoDecimals() {
    QFETCH(bool, documents);
    FillSmallBook(*program);
    FormMain->SetWorkingDate(QDate(2024, 2, 15));
    RunAll(documents);
    const Page page = PageOf(documents);
    QAbstractItemModel* model = page.Grid->model();
    for (int column = 0; column < model->columnCount(); ++column) {
        const Qt::Alignment alignment =
            model->index(0, column).data(Qt::TextAlignmentRole).value<Qt::Alignment>();
        const bool amount = column >= 4 && column <= 6;
        QCOMPARE(alignment,
                 amount ? Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter) : Qt::Alignment(Qt::AlignCenter));
        QCOMPARE(page.Grid->Model()->Columns()[column].Amount, amount);
    }
    const Query& q = *page.Result;
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int column = 4; column <= 6; ++column) {
            const QVariant stored = q.ValueAt(row, q.FieldIndex(Fields(documents)[column]));
            QCOMPARE(model->index(row, column).data().toString(), QString::number(stored.toDouble(), 'f', 2));
        }
    }
    if (documents) {
        // 200.25 and 300 received: 500.25; the footer with two decimals too.
        QCOMPARE(page.Grid->FooterText(4), QStringLiteral("150.00"));
        QCOMPARE(page.Grid->FooterText(5), QStringLiteral("400.25"));
    } else {
        QCOMPARE(page.Grid->FooterText(4), QStringLiteral("500.25"));
        QCOMPARE(page.Grid->FooterText(5), QStringLiteral("550.00"));
    }
}

void TestResultGrid::thousandsSeparatorsArePreference() {
    FillGeneratedBook(*program, 100);
    RunAll(true);
    const Page page = PageOf(true);
    auto* box2 = FormMain->TabSheet2->findChild<QCheckBox*>("ThousandsBox");
    auto* box5 = FormMain->TabSheet4->findChild<QCheckBox*>("ThousandsBox");
    QVERIFY(box2 && box5);
    QVERIFY(!box2->isChecked());
    const Query& q = *page.Result;
    int big = -1;
    for (int row = 0; row < q.RecordCount() && big < 0; ++row)
        if (std::abs(q.ValueAt(row, q.FieldIndex("BillSum")).toDouble()) >= 1000000)
            big = row;
    QVERIFY(big >= 0);
    const double stored = q.ValueAt(big, q.FieldIndex("BillSum")).toDouble();
    const QModelIndex cell = page.Grid->model()->index(page.Grid->RowsModel()->ViewRow(big), 4);
    QCOMPARE(cell.data().toString(), QString::number(stored, 'f', 2));

    QTest::mouseClick(box2, Qt::LeftButton);
    QVERIFY(box2->isChecked() && box5->isChecked());
    const QString grouped = QLocale(QLocale::English, QLocale::UnitedStates).toString(stored, 'f', 2);
    QVERIFY(grouped.contains(','));
    QCOMPARE(cell.data().toString(), grouped);
    QVERIFY(page.Grid->FooterText(4).contains(','));
    QCOMPARE(q.ValueAt(big, q.FieldIndex("BillSum")).toDouble(), stored); // the value is unchanged
    QCOMPARE(ReadIniString("Kestrel", "金额千位分隔", "", IniFileName), QStringLiteral("1"));
    // The filter finds an amount typed with or without separators.
    page.Filter->Edit->setText(grouped);
    QVERIFY(page.Grid->RowsModel()->ViewRow(big) >= 0);
    page.Filter->Edit->setText(QString::number(stored, 'f', 2));
    QVERIFY(page.Grid->RowsModel()->ViewRow(big) >= 0);
    page.Filter->Clear();

    // Read again at the next sign-in.
    FormMain->ShowThousands(false);
    FormMain->ReadViewPreferences();
    QVERIFY(box2->isChecked() && box5->isChecked());
    QTest::mouseClick(box5, Qt::LeftButton);
    QVERIFY(!box2->isChecked());
    QCOMPARE(ReadIniString("Kestrel", "金额千位分隔", "", IniFileName), QStringLiteral("0"));
    QCOMPARE(cell.data().toString(), QString::number(stored, 'f', 2));
}

void TestResultGrid::columnsFitTheLargestValues_data() {
    QTest::addColumn<bool>("documents");
    QTest::addColumn<bool>("thousands");
    QTest::newRow("documents") << true << false;
    QTest::newRow("documents with separators") << true << true;
    QTest::newRow("vouchers") << false << false;
    QTest::newRow("vouchers with separators") << false << true;
}

void TestResultGrid::columnsFitTheLargestValues() {
    QFETCH(bool, documents);
    QFETCH(bool, thousands);
    FillGeneratedBook(*program, 500);
    ShowWindow();
    FormMain->ShowThousands(thousands);
    RunAll(documents);
    const Page page = PageOf(documents);
    DataGrid* grid = page.Grid;
    // Every cell's text fits its column with the style's margins: no "…" anywhere, nine-digit
    // amounts and dates with a time of day included; the footer's sums fit too.
    const int margin = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
    const QFontMetrics metrics = grid->fontMetrics();
    int nineDigits = 0, withTime = 0;
    for (int row = 0; row < grid->model()->rowCount(); ++row) {
        for (int column = 0; column < grid->ColumnCount(); ++column) {
            const QString text = grid->model()->index(row, column).data().toString();
            nineDigits +=
                text.startsWith(QStringLiteral("123")) && text.contains(QStringLiteral("456")) ? 1 : 0;
            withTime += column == 0 && text.contains(':') ? 1 : 0;
            QVERIFY2(metrics.horizontalAdvance(text) + margin <= grid->columnWidth(column),
                     qPrintable(QStringLiteral("%1: %2").arg(text).arg(grid->columnWidth(column))));
        }
    }
    QVERIFY(nineDigits > 0);
    QVERIFY(withTime > 0);
    for (int column = 0; column < grid->ColumnCount(); ++column) {
        const QString text = grid->FooterText(column);
        QVERIFY2(grid->Footer()->fontMetrics().horizontalAdvance(text) + 5 <= grid->columnWidth(column),
                 qPrintable(text));
    }
    SaveScreenshot(grid->window(),
                   QStringLiteral("resultgrid_fit_%1%2.png")
                       .arg(documents ? "documents" : "vouchers", thousands ? "_thousands" : ""));
    FormMain->ShowThousands(false);
}

void TestResultGrid::filterIsInstantOnALargeResult() {
    const int count = 300000;
    QElapsedTimer clock;
    clock.start();
    FillGeneratedBook(*program, count, false);
    const qint64 filled = clock.restart();
    RunAll(true);
    const qint64 loaded = clock.restart();
    const Page page = PageOf(true);
    page.Grid->FitColumnsToContent();
    const qint64 fitted = clock.restart();
    QCOMPARE(page.Grid->model()->rowCount(), count);
    // The box getting the focus reads the rows' texts (once per result).
    page.Grid->PrepareFilter();
    const qint64 prepared = clock.restart();
    // Typing a word letter by letter, then removing it again; then a sort by amount.
    const QString word = QStringLiteral("acme 分");
    std::vector<qint64> keys;
    for (int i = 1; i <= word.size(); ++i) {
        clock.restart();
        page.Filter->Edit->setText(word.left(i));
        keys.push_back(clock.elapsed());
    }
    const int shown = page.Grid->ShownRowCount();
    QCOMPARE(shown, count / 5);
    QCOMPARE(page.Grid->FooterText(0), QStringLiteral("共%1条").arg(count / 5));
    for (int i = word.size() - 1; i >= 0; --i) {
        clock.restart();
        page.Filter->Edit->setText(word.left(i));
        keys.push_back(clock.elapsed());
    }
    QCOMPARE(page.Grid->ShownRowCount(), count);
    clock.restart();
    ClickTitle(page.Grid, 4);
    const qint64 sorted = clock.restart();
    page.Filter->Edit->setText(QStringLiteral("华东"));
    const qint64 sortedFilter = clock.elapsed();
    QStringList times;
    for (qint64 t : keys)
        times << QString::number(t);
    qInfo("%d rows: filled %lld ms, query and fit %lld ms (fit alone %lld ms); focus on the box %lld ms; "
          "keystrokes %s ms; sort by amount %lld ms; filter of the sorted rows %lld ms",
          count, filled, loaded, fitted, prepared, qPrintable(times.join(' ')), sorted, sortedFilter);
    // This build carries sanitizers and no optimisation; an optimised build is several times
    // faster, and other work may share the machine: a keystroke stays under three seconds even
    // here (typically well under one), against the tens of seconds of reading the rows again.
    for (size_t i = 0; i < keys.size(); ++i)
        QVERIFY2(keys[i] < 3000, qPrintable(times.join(' ')));
    QVERIFY(page.Grid->ShownRowCount() == count / 5);
}

void TestResultGrid::firstScreenShowsWhileTheRestLoad_data() {
    QTest::addColumn<bool>("documents");
    QTest::newRow("documents") << true;
    QTest::newRow("vouchers") << false;
}

// What the grid paints while a result is read: the paints are counted with the rows the grid
// had and the footer it showed at each.
class PaintWatcher : public QObject {
public:
    PaintWatcher(DataGrid* grid)
        : QObject(grid)
        , grid(grid) {
        grid->viewport()->installEventFilter(this);
    }
    struct Seen {
        int Rows;
        QString FirstSerial;
        QString Footer;
    };
    std::vector<Seen> Paints;
    bool Watching = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (Watching && event->type() == QEvent::Paint)
            Paints.push_back({grid->model()->rowCount(), grid->model()->index(0, 1).data().toString(),
                              grid->FooterText(0)});
        return QObject::eventFilter(watched, event);
    }

private:
    DataGrid* grid;
};

void TestResultGrid::firstScreenShowsWhileTheRestLoad() {
    QFETCH(bool, documents);
    const int count = 3000;
    FillGeneratedBook(*program, count);
    ShowWindow();
    const Page page = PageOf(documents);
    // As 确定 in the query window does: the page shows, then its result is read.
    FormMain->PageControl1->setCurrentIndex(page.PageIndex);
    auto* watcher = new PaintWatcher(page.Grid);
    watcher->Watching = true;
    RunAll(documents);
    watcher->Watching = false;
    // One paint while the rows were read: a screenful of them, the footer saying it reads on.
    QCOMPARE(watcher->Paints.size(), size_t(1));
    const PaintWatcher::Seen first = watcher->Paints.front();
    QVERIFY2(first.Rows > 5 && first.Rows < 100, qPrintable(QString::number(first.Rows)));
    QCOMPARE(first.Footer, DataGrid::LoadingText());
    QCOMPARE(first.FirstSerial,
             page.Result->ValueAt(0, page.Result->FieldIndex(Fields(documents)[1])).toString());
    // Then every row, and the totals.
    QCOMPARE(page.Grid->model()->rowCount(), count);
    QCOMPARE(page.Grid->FooterText(0), QStringLiteral("共%1条").arg(count));

    // Sorted by a title click, the grid shows nothing before it has every row to sort.
    ClickTitle(page.Grid, 1);
    const QList<int> sorted = ShownKeys(page);
    watcher->Paints.clear();
    watcher->Watching = true;
    FormMain->RefreshAll();
    watcher->Watching = false;
    QVERIFY(watcher->Paints.empty());
    QCOMPARE(ShownKeys(page), sorted);
    QCOMPARE(page.Grid->FooterText(0), QStringLiteral("共%1条").arg(count));
    QVERIFY(program->Prompts().Messages.empty());
}

void TestResultGrid::cellsLookAsTheStyleDrawsThem_data() {
    QTest::addColumn<bool>("documents");
    QTest::newRow("documents") << true;
    QTest::newRow("vouchers") << false;
}

namespace {
// Every cell as the style draws an item, in the colour the grid gives it.
class StyleDrawnCells : public QStyledItemDelegate {
public:
    explicit StyleDrawnCells(DataGrid* grid)
        : QStyledItemDelegate(grid)
        , grid(grid) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const QColor colour =
            grid->CellColour(grid->RowsModel()->SourceRow(index.row()), index.column(), item.text);
        item.palette.setColor(QPalette::Text, colour);
        if (colour != QColor(Qt::black))
            item.palette.setColor(QPalette::HighlightedText, colour);
        grid->style()->drawControl(QStyle::CE_ItemViewItem, &item, painter, grid);
    }

private:
    DataGrid* grid;
};
} // namespace

// The grid draws its cells itself for speed: they must look exactly as the style draws them, in
// every colour, alignment and width, the current row and the texts cut short included.
void TestResultGrid::cellsLookAsTheStyleDrawsThem() {
    QFETCH(bool, documents);
    FillGeneratedBook(*program, 300);
    // Remarks of two lines.
    program->Exec(documents ? "Update Bill Set BillRemark = 'a\nb' Where BillRemark = ''"
                            : "Update MoneyTable Set MoneyRemark = 'a\nb' Where MoneyRemark = ''");
    ShowWindow();
    RunAll(documents);
    const Page page = PageOf(documents);
    DataGrid* grid = page.Grid;
    // A text cut short in a narrow column, an empty cell, the current row.
    grid->setColumnWidth(3, 30);
    grid->setCurrentIndex(grid->model()->index(2, 1));
    grid->setFocus();
    QApplication::processEvents();
    const QImage own = grid->viewport()->grab().toImage();
    QAbstractItemDelegate* drawing = grid->itemDelegate();
    StyleDrawnCells reference(grid);
    grid->setItemDelegate(&reference);
    const QImage styled = grid->viewport()->grab().toImage();
    grid->setItemDelegate(drawing);
    QCOMPARE(own.size(), styled.size());
    int differing = 0;
    for (int y = 0; y < own.height(); ++y)
        for (int x = 0; x < own.width(); ++x)
            differing += own.pixel(x, y) != styled.pixel(x, y);
    if (differing) {
        own.save(QDir::temp().filePath("grid-own.png"));
        styled.save(QDir::temp().filePath("grid-styled.png"));
    }
    QCOMPARE(differing, 0);
}

void TestResultGrid::screenshots() {
    FillGeneratedBook(*program, 800);
    ShowWindow();
    for (const bool documents : {true, false}) {
        RunAll(documents);
        const Page page = PageOf(documents);
        ClickTitle(page.Grid, documents ? 4 : 6);
        ClickTitle(page.Grid, documents ? 4 : 6);
        page.Filter->Edit->setText(documents ? QStringLiteral("acme") : QStringLiteral("bank"));
        page.Grid->setCurrentIndex(page.Grid->model()->index(1, 1));
        QVERIFY(ChildrenOutside(FormMain).isEmpty());
        SaveScreenshot(FormMain, documents ? QStringLiteral("resultgrid_documents_filtered.png")
                                           : QStringLiteral("resultgrid_vouchers_filtered.png"));
        page.Filter->Clear();
    }
}

QTEST_MAIN(TestResultGrid)
#include "tst_resultgrid.moc"
