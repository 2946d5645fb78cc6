#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class Query;

// The computation behind the business analysis window: the nine sales and purchase figures and the
// points of its four charts, from the rows of the analysis query (or of the document result put in
// the same order). No drawing here.

// The records an analysis works on: the rows of a query in an order of their own. A column is read
// once, at its first use, into numbers or into labels numbered in order of appearance, so that every
// chart drawn afterwards walks plain arrays. The query must keep its rows until the columns used
// have been read.
class AnalysisRows {
public:
    AnalysisRows() = default;
    AnalysisRows(const Query& query); // every row, in the query's order (none when it is closed)
    AnalysisRows(const Query& query, std::vector<int> order);

    const Query* Source() const { return source; }
    int Count() const { return static_cast<int>(order.size()); }
    int Row(int i) const { return order[static_cast<size_t>(i)]; }

    // A text column: per record the number of its label ("" is 0: an empty text and no value);
    // null when the query has no such column.
    struct Labels {
        std::vector<int> Of; // per record
        QStringList Texts;   // per number
    };
    const Labels* TextColumn(const QString& name) const;
    // A number column: per record the value as read; null when the query has no such column.
    const std::vector<double>* NumberColumn(const QString& name) const;
    // Per record the value rounded to a whole number (halves to even).
    const std::vector<qint64>* WholeColumn(const QString& name) const;
    // Per record the day of a date column (invalid when it holds no date).
    const std::vector<QDate>* DayColumn(const QString& name) const;

private:
    const Query* source = nullptr;
    std::vector<int> order;
    struct Cache;
    std::shared_ptr<Cache> cache; // the columns read so far
};

// Reads every column the analysis window uses, so that the records no longer need the rows they
// came from (the document result may be read again while the window is open).
void ReadAnalysisColumns(const AnalysisRows& rows);

// How the engine sorts a text column that ignores letter case: the ranks of distinct texts
// (DbConnection::TextRanks), and whether an empty value (null) comes before every text or after.
struct TextSortOrder {
    std::function<std::vector<int>(const QStringList&)> Ranks;
    bool NullsFirst = true;
};

// The rows of a document result in the order of the analysis query: by customer as the engine
// sorts names, then by date and key.
AnalysisRows AnalysisOrder(const Query& result, const TextSortOrder& names);

// The text the analysis window runs: the stored document query, the role clause, the grouping of
// the result grid, and a fixed order by customer, date and key.
QString AnalysisQueryText(const QString& billReportSql, const QString& billFilter);
// The same documents without an order, to be put in that order by AnalysisOrder.
QString AnalysisRecordsText(const QString& billReportSql, const QString& billFilter);

// The nine figures: sums of BillSum, BillGet and BillOwe over the sales ("销售开单") and over all
// other documents (purchases, stored negative).
struct AnalysisFigures {
    double SalesSum = 0;
    double SalesGet = 0;
    double SalesOwe = 0;
    double PurchaseSum = 0;
    double PurchaseGet = 0;
    double PurchaseOwe = 0;
};
AnalysisFigures SumFigures(const AnalysisRows& rows);
// The texts of Label11 to Label19, in that order.
QStringList FigureTexts(const AnalysisFigures& figures);

// The measure boxes' items and the grouping periods.
inline const QStringList MeasureItems = {QStringLiteral("应收款"), QStringLiteral("实收款"),
                                         QStringLiteral("未收款"), QStringLiteral("客户数目"),
                                         QStringLiteral("订单数目")};
inline const QString DayPeriod = QStringLiteral("日统计");
inline const QString MonthPeriod = QStringLiteral("月统计");
inline const QString YearPeriod = QStringLiteral("年统计");
inline const QStringList PeriodItems = {DayPeriod, MonthPeriod, YearPeriod};
bool IsPeriodGrouping(const QString& grouping);

// "应收款" gives BillSum, "实收款" BillGet, "未收款" BillOwe; "客户数目" and "订单数目" stay.
QString MeasureName(const QString& measureItem);

// The label of a date in a period: the day as yyyy-MM-dd, the month as 2008-3, the year as 2008.
QString PeriodLabel(const QDate& date, const QString& period);

// One point of a chart: a label and a whole-number value.
struct ChartPoint {
    QString Label;
    qint64 Value = 0;
    bool operator==(const ChartPoint& other) const = default;
};

// The most points a chart draws.
constexpr int MaxChartPoints = 20;

// The points of one chart, in drawing order, at most MaxChartPoints.
//   measure: a field name (BillSum, BillGet, BillOwe, rounded to whole numbers, halves to even),
//            "客户数目" (1 when the customer differs from the record before) or "订单数目" (1).
//   grouping: a field name (every distinct non-empty value is a group; records with an empty value
//            belong to none), or a period name: the periods from `from` onwards are labelled in
//            advance, one slot per record (at least 20), and records dated in [from, to] add to
//            theirs.
//   sortByValue: groups largest first (equal values keep their order); periods stay in date order.
// A grouping or measure column missing from the query gives no points (a measure gives 0).
std::vector<ChartPoint> ChartPoints(const AnalysisRows& rows, const QString& measure, const QString& grouping,
                                    const QDate& from, const QDate& to, bool sortByValue);
// Every labelled slot of a grouping, in the order ChartPoints draws them (not cut at 20).
std::vector<ChartPoint> ChartSlots(const AnalysisRows& rows, const QString& measure, const QString& grouping,
                                   const QDate& from, const QDate& to, bool sortByValue);
