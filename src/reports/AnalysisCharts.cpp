#include "AnalysisCharts.h"

#include "foundation/JetSql.h"
#include "foundation/PublicFunction.h"
#include "foundation/Query.h"
#include "reports/ReportQueries.h"

#include <QByteArrayView>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <string_view>
#include <unordered_map>

QString AnalysisQueryText(const QString& billReportSql, const QString& billFilter) {
    return billReportSql + billFilter + QStringLiteral(" Order By BillUser,BillCreateTime,BillIndex");
}

QString AnalysisRecordsText(const QString& billReportSql, const QString& billFilter) {
    return billReportSql + billFilter;
}

AnalysisFigures SumFigures(const AnalysisRows& rows) {
    AnalysisFigures f;
    if (rows.Source() == nullptr)
        return f;
    const AnalysisRows::Labels* kind = rows.TextColumn(QStringLiteral("BillKind"));
    const int sale = kind ? static_cast<int>(kind->Texts.indexOf(QStringLiteral("销售开单"))) : -1;
    const std::vector<double>* sum = rows.NumberColumn(QStringLiteral("BillSum"));
    const std::vector<double>* get = rows.NumberColumn(QStringLiteral("BillGet"));
    const std::vector<double>* owe = rows.NumberColumn(QStringLiteral("BillOwe"));
    auto value = [](const std::vector<double>* column, size_t i) { return column ? (*column)[i] : 0.0; };
    for (size_t i = 0; i < static_cast<size_t>(rows.Count()); ++i) {
        const bool isSale = sale >= 0 && kind->Of[i] == sale;
        (isSale ? f.SalesSum : f.PurchaseSum) += value(sum, i);
        (isSale ? f.SalesGet : f.PurchaseGet) += value(get, i);
        (isSale ? f.SalesOwe : f.PurchaseOwe) += value(owe, i);
    }
    return f;
}

QStringList FigureTexts(const AnalysisFigures& f) {
    return {
        RoundAmountText(f.SalesSum),                 // 应收款
        RoundAmountText(f.SalesGet),                 // 实收款
        RoundAmountText(f.SalesOwe),                 // 未收款
        RoundAmountText(std::fabs(f.PurchaseSum)),   // 应付款
        RoundAmountText(std::fabs(f.PurchaseGet)),   // 实付款
        RoundAmountText(std::fabs(f.PurchaseOwe)),   // 未付款
        RoundAmountText(f.SalesGet + f.PurchaseSum), // 现有毛利: 实收款 - 应付款
        RoundAmountText(f.SalesSum + f.PurchaseSum), // 预算毛利: 应收款 - 应付款
        RoundAmountText(f.SalesGet + f.PurchaseGet), // 资金增益: 实收款 - 实付款
    };
}

bool IsPeriodGrouping(const QString& grouping) {
    return PeriodItems.contains(grouping);
}

QString MeasureName(const QString& measureItem) {
    if (measureItem == MeasureItems[0])
        return QStringLiteral("BillSum");
    if (measureItem == MeasureItems[1])
        return QStringLiteral("BillGet");
    if (measureItem == MeasureItems[2])
        return QStringLiteral("BillOwe");
    return measureItem;
}

QString PeriodLabel(const QDate& date, const QString& period) {
    if (period == MonthPeriod)
        return QString::number(date.year()) + QLatin1Char('-') + QString::number(date.month());
    const QString day = StoredDateText(date);
    return period == YearPeriod ? day.left(4) : day;
}

// ---- The records

struct AnalysisRows::Cache {
    std::map<QString, Labels> texts;
    std::map<QString, std::vector<double>> numbers;
    std::map<QString, std::vector<qint64>> wholes;
    std::map<QString, std::vector<QDate>> days;
};

AnalysisRows::AnalysisRows(const Query& query)
    : source(&query)
    , order(static_cast<size_t>(query.Active() ? query.RecordCount() : 0))
    , cache(std::make_shared<Cache>()) {
    std::iota(order.begin(), order.end(), 0);
}

AnalysisRows::AnalysisRows(const Query& query, std::vector<int> order)
    : source(&query)
    , order(std::move(order))
    , cache(std::make_shared<Cache>()) {}

namespace {

// A column's values numbered by their text; "" (also for no value) is 0. The rows are read in the
// order they are kept (reading them in another order costs a cache miss a cell), then the numbers
// put in the records' order. Values are told apart by their bytes and, for the few distinct ones,
// by their text, so that two values the program shows alike are one label.
AnalysisRows::Labels ReadLabels(const Query& query, const std::vector<int>& order, int column) {
    AnalysisRows::Labels labels;
    labels.Texts << QString();
    QHash<QString, int> byText;
    byText.insert(QString(), 0);
    auto number = [&](const QString& text) {
        auto found = byText.constFind(text);
        if (found == byText.constEnd()) {
            found = byText.insert(text, static_cast<int>(labels.Texts.size()));
            labels.Texts << text;
        }
        return found.value();
    };
    // The distinct byte strings met: looked up in a hash, with the value of the row before first
    // (rows come in runs of one value) and a short list while there are few (kinds, states).
    std::vector<std::pair<QByteArrayView, int>> few;
    std::unordered_map<std::string_view, int> many;
    QByteArrayView last;
    int lastNumber = -1;
    const int rows = query.RecordCount();
    std::vector<int> byRow(static_cast<size_t>(rows));
    for (int row = 0; row < rows; ++row) {
        QByteArrayView bytes;
        if (!query.TextBytesAt(row, column, &bytes)) {
            // No text: no value, or a number shown as its digits.
            byRow[static_cast<size_t>(row)] =
                query.IsNullAt(row, column) ? 0 : number(query.ValueAt(row, column).toString());
            continue;
        }
        if (lastNumber >= 0 && bytes == last) {
            byRow[static_cast<size_t>(row)] = lastNumber;
            continue;
        }
        int found = -1;
        if (many.empty()) {
            for (const auto& [seen, n] : few)
                if (seen == bytes) {
                    found = n;
                    break;
                }
        } else {
            const auto at = many.find(std::string_view(bytes.data(), static_cast<size_t>(bytes.size())));
            if (at != many.end())
                found = at->second;
        }
        if (found < 0) {
            found = number(QString::fromUtf8(bytes));
            if (many.empty() && few.size() < 16) {
                few.emplace_back(bytes, found);
            } else {
                for (const auto& [seen, n] : few)
                    many.emplace(std::string_view(seen.data(), static_cast<size_t>(seen.size())), n);
                few.clear();
                many.emplace(std::string_view(bytes.data(), static_cast<size_t>(bytes.size())), found);
            }
        }
        last = bytes;
        lastNumber = found;
        byRow[static_cast<size_t>(row)] = found;
    }
    labels.Of.resize(order.size());
    for (size_t i = 0; i < order.size(); ++i)
        labels.Of[i] = byRow[static_cast<size_t>(order[i])];
    return labels;
}

// The day of a stored date text ("yyyy-MM-dd", maybe followed by a time of day).
QDate StoredDay(const QString& text) {
    if (text.size() >= 10 && text[4] == QLatin1Char('-') && text[7] == QLatin1Char('-')) {
        bool y, m, d;
        const QDate date(text.left(4).toInt(&y), text.mid(5, 2).toInt(&m), text.mid(8, 2).toInt(&d));
        if (y && m && d)
            return date;
    }
    return ParseStoredDate(text).date();
}

// The same from the text's bytes, without making a string when they are plain digits.
QDate StoredDay(QByteArrayView bytes) {
    auto digits = [&](int from, int count, int* value) {
        *value = 0;
        for (int i = from; i < from + count; ++i) {
            const char c = bytes[i];
            if (c < '0' || c > '9')
                return false;
            *value = *value * 10 + (c - '0');
        }
        return true;
    };
    int y, m, d;
    if (bytes.size() >= 10 && bytes[4] == '-' && bytes[7] == '-' && digits(0, 4, &y) && digits(5, 2, &m) &&
        digits(8, 2, &d))
        return QDate(y, m, d);
    return StoredDay(QString::fromUtf8(bytes));
}

} // namespace

const AnalysisRows::Labels* AnalysisRows::TextColumn(const QString& name) const {
    if (source == nullptr)
        return nullptr;
    auto found = cache->texts.find(name);
    if (found == cache->texts.end()) {
        const int column = source->FieldIndex(name);
        if (column < 0)
            return nullptr;
        found = cache->texts.emplace(name, ReadLabels(*source, order, column)).first;
    }
    return &found->second;
}

const std::vector<double>* AnalysisRows::NumberColumn(const QString& name) const {
    if (source == nullptr)
        return nullptr;
    auto found = cache->numbers.find(name);
    if (found == cache->numbers.end()) {
        const int column = source->FieldIndex(name);
        if (column < 0)
            return nullptr;
        std::vector<double> byRow(static_cast<size_t>(source->RecordCount()));
        for (size_t row = 0; row < byRow.size(); ++row)
            byRow[row] = source->NumberOf(static_cast<int>(row), column);
        std::vector<double> values(order.size());
        for (size_t i = 0; i < order.size(); ++i)
            values[i] = byRow[static_cast<size_t>(order[i])];
        found = cache->numbers.emplace(name, std::move(values)).first;
    }
    return &found->second;
}

const std::vector<qint64>* AnalysisRows::WholeColumn(const QString& name) const {
    if (source == nullptr)
        return nullptr;
    auto found = cache->wholes.find(name);
    if (found == cache->wholes.end()) {
        const std::vector<double>* numbers = NumberColumn(name);
        if (numbers == nullptr)
            return nullptr;
        std::vector<qint64> wholes(numbers->size());
        // JetRound to no decimals, which scales by 1: the nearest whole number, halves to even.
        for (size_t i = 0; i < numbers->size(); ++i) {
            const double v = (*numbers)[i];
            wholes[i] = static_cast<qint64>(std::isfinite(v) ? std::nearbyint(v) : v);
        }
        found = cache->wholes.emplace(name, std::move(wholes)).first;
    }
    return &found->second;
}

const std::vector<QDate>* AnalysisRows::DayColumn(const QString& name) const {
    if (source == nullptr)
        return nullptr;
    auto found = cache->days.find(name);
    if (found == cache->days.end()) {
        const int column = source->FieldIndex(name);
        if (column < 0)
            return nullptr;
        std::vector<QDate> byRow(static_cast<size_t>(source->RecordCount()));
        for (int row = 0; row < source->RecordCount(); ++row) {
            QByteArrayView bytes;
            if (source->TextBytesAt(row, column, &bytes))
                byRow[static_cast<size_t>(row)] = StoredDay(bytes);
            else if (!source->IsNullAt(row, column))
                byRow[static_cast<size_t>(row)] = StoredDay(source->ValueAt(row, column).toString());
        }
        std::vector<QDate> days(order.size());
        for (size_t i = 0; i < order.size(); ++i)
            days[i] = byRow[static_cast<size_t>(order[i])];
        found = cache->days.emplace(name, std::move(days)).first;
    }
    return &found->second;
}

void ReadAnalysisColumns(const AnalysisRows& rows) {
    for (const char* text : {"BillKind", "BillUser", "BillMan", "BillReason", "BillState"})
        rows.TextColumn(QLatin1String(text));
    for (const char* number : {"BillSum", "BillGet", "BillOwe"})
        rows.NumberColumn(QLatin1String(number));
    rows.DayColumn(QStringLiteral("BillCreateTime"));
}

AnalysisRows AnalysisOrder(const Query& result, const TextSortOrder& names) {
    AnalysisRows all(result);
    const AnalysisRows::Labels* users = all.TextColumn(QStringLiteral("BillUser"));
    const int user = result.FieldIndex(QStringLiteral("BillUser"));
    const int date = result.FieldIndex(QStringLiteral("BillCreateTime"));
    const int key = result.FieldIndex(QStringLiteral("BillIndex"));
    if (users == nullptr || date < 0 || key < 0)
        return all;
    // Each distinct name ranked once; an empty value sorts before or after every name, an empty
    // text as a text.
    const std::vector<int> ranks = names.Ranks(users->Texts);
    const int nullRank = names.NullsFirst ? -1 : static_cast<int>(users->Texts.size());
    struct Sort {
        int Rank;
        bool NullDate;
        QByteArrayView Date; // the stored text's bytes: the engine compares dates byte by byte
        qint64 Key;
    };
    std::vector<Sort> sort(static_cast<size_t>(all.Count()));
    for (int row = 0; row < all.Count(); ++row) {
        Sort& s = sort[static_cast<size_t>(row)];
        s.Rank = result.IsNullAt(row, user) ? nullRank
                                            : ranks[static_cast<size_t>(users->Of[static_cast<size_t>(row)])];
        s.NullDate = !result.TextBytesAt(row, date, &s.Date);
        s.Key = static_cast<qint64>(result.NumberOf(row, key));
    }
    std::vector<int> order(sort.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const Sort& x = sort[static_cast<size_t>(a)];
        const Sort& y = sort[static_cast<size_t>(b)];
        if (x.Rank != y.Rank)
            return x.Rank < y.Rank;
        if (x.NullDate != y.NullDate)
            return x.NullDate == names.NullsFirst;
        if (const int c = x.Date.compare(y.Date))
            return c < 0;
        return x.Key < y.Key;
    });
    return AnalysisRows(result, std::move(order));
}

// ---- The charts

namespace {

// The value one record adds to its group. The customer count remembers the customer of the record
// measured before, so a run of one customer's documents counts once.
class Measure {
public:
    Measure(const AnalysisRows& rows, const QString& name) {
        if (name == MeasureItems[3]) {
            kind = Kind::Customers;
            if (const AnalysisRows::Labels* users = rows.TextColumn(QStringLiteral("BillUser")))
                customers = &users->Of;
        } else if (name == MeasureItems[4]) {
            kind = Kind::Documents;
        } else {
            wholes = rows.WholeColumn(name);
        }
    }

    qint64 Of(size_t i) {
        switch (kind) {
        case Kind::Documents:
            return 1;
        case Kind::Customers: {
            if (customers == nullptr)
                return 0;
            const int user = (*customers)[i];
            if (user == remembered)
                return 0;
            remembered = user;
            return 1;
        }
        case Kind::Field:
            break;
        }
        return wholes ? (*wholes)[i] : 0;
    }

private:
    enum class Kind { Field, Customers, Documents };
    Kind kind = Kind::Field;
    const std::vector<int>* customers = nullptr;
    const std::vector<qint64>* wholes = nullptr;
    int remembered = 0; // starts as no name
};

// The table a grouping fills, in the order they were labelled, with a hash from label to slot so
// that every record of a large result finds its group at once.
class SlotTable {
public:
    explicit SlotTable(qint64 capacity)
        : capacity(capacity) {}

    bool Full() const { return static_cast<qint64>(points.size()) >= capacity; }
    // The slot of a label, claimed when new and a slot is left; -1 when none is left.
    int Find(const QString& label) {
        const auto found = index.constFind(label);
        if (found != index.constEnd())
            return found.value();
        if (Full())
            return -1;
        index.insert(label, static_cast<int>(points.size()));
        points.push_back({label, 0});
        return static_cast<int>(points.size()) - 1;
    }
    std::vector<ChartPoint> points;

private:
    qint64 capacity;
    QHash<QString, int> index;
};

QDate NextPeriod(const QDate& date, const QString& period) {
    if (period == DayPeriod)
        return date.addDays(1);
    return date.addMonths(period == MonthPeriod ? 1 : 12);
}

// A number per period: days, months or years told apart (a label per number is made once).
qint64 PeriodNumber(const QDate& day, const QString& period) {
    if (period == DayPeriod)
        return day.toJulianDay();
    return period == MonthPeriod ? qint64(day.year()) * 12 + day.month() : day.year();
}

void GroupByField(const AnalysisRows& rows, Measure& measure, const AnalysisRows::Labels& labels,
                  SlotTable& table) {
    std::vector<int> slotOf(static_cast<size_t>(labels.Texts.size()), -1);
    for (size_t i = 0; i < static_cast<size_t>(rows.Count()); ++i) {
        const qint64 value = measure.Of(i); // measured even for an empty value: it moves the
                                            // remembered customer on
        const int label = labels.Of[i];
        if (label == 0)
            continue;
        int& slot = slotOf[static_cast<size_t>(label)];
        if (slot < 0)
            slot = table.Find(labels.Texts[label]);
        table.points[static_cast<size_t>(slot)].Value += value;
    }
}

void GroupByPeriod(const AnalysisRows& rows, Measure& measure, const std::vector<QDate>& days,
                   const QString& period, const QDate& from, const QDate& to, SlotTable& table) {
    for (QDate d = from; d.isValid() && !table.Full(); d = NextPeriod(d, period)) {
        table.Find(PeriodLabel(d, period));
        if (NextPeriod(d, period) > to)
            break;
    }
    // The slot of each period met, found at its first record.
    QHash<qint64, int> slotOf;
    for (size_t i = 0; i < static_cast<size_t>(rows.Count()); ++i) {
        const QDate& day = days[i];
        if (!day.isValid() || day < from || day > to)
            continue;
        const qint64 number = PeriodNumber(day, period);
        auto slot = slotOf.constFind(number);
        if (slot == slotOf.constEnd())
            slot = slotOf.insert(number, table.Find(PeriodLabel(day, period)));
        if (slot.value() >= 0)
            table.points[static_cast<size_t>(slot.value())].Value += measure.Of(i);
    }
}

} // namespace

std::vector<ChartPoint> ChartSlots(const AnalysisRows& rows, const QString& measureName,
                                   const QString& grouping, const QDate& from, const QDate& to,
                                   bool sortByValue) {
    if (rows.Source() == nullptr)
        return {};
    const bool byPeriod = IsPeriodGrouping(grouping);
    const std::vector<QDate>* days = byPeriod ? rows.DayColumn(QStringLiteral("BillCreateTime")) : nullptr;
    const AnalysisRows::Labels* labels = byPeriod ? nullptr : rows.TextColumn(grouping);
    if (days == nullptr && labels == nullptr)
        return {};
    Measure measure(rows, measureName);
    const qint64 records = rows.Count();
    SlotTable table(byPeriod ? std::max<qint64>(records, MaxChartPoints) + 1 : records + 1);
    if (byPeriod)
        GroupByPeriod(rows, measure, *days, grouping, from, to, table);
    else
        GroupByField(rows, measure, *labels, table);
    std::vector<ChartPoint>& points = table.points;
    if (sortByValue)
        std::stable_sort(points.begin(), points.end(),
                         [](const ChartPoint& a, const ChartPoint& b) { return a.Value > b.Value; });
    return std::move(points);
}

std::vector<ChartPoint> ChartPoints(const AnalysisRows& rows, const QString& measure, const QString& grouping,
                                    const QDate& from, const QDate& to, bool sortByValue) {
    std::vector<ChartPoint> points = ChartSlots(rows, measure, grouping, from, to, sortByValue);
    if (points.size() > MaxChartPoints)
        points.resize(MaxChartPoints);
    return points;
}
