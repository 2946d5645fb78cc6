#include "ShownRowsDataSet.h"

#include "DataGrid.h"
#include "foundation/Query.h"

#include <cmath>

// ---- ShownRowsDataSet

bool ShownRowsDataSet::Following() const {
    // A grid not yet reloaded after its query was opened shows nothing of it: then the query's rows.
    return grid && grid->Model()->rowCount() == query->RecordCount();
}

int ShownRowsDataSet::RowCount() const {
    if (!query->Active())
        return 0;
    return Following() ? grid->ShownRowCount() : query->RecordCount();
}

QStringList ShownRowsDataSet::FieldNames() const {
    return query->Active() ? query->FieldNames() : QStringList();
}

bool ShownRowsDataSet::NumberAt(int row, int field, double* number) const {
    if (!query->Active())
        return false;
    if (Following())
        row = grid->RowsModel()->SourceRow(row);
    if (query->NumberAt(row, field, number))
        return std::isfinite(*number);
    return ReportNumber(query->ValueAt(row, field), number);
}

QVariant ShownRowsDataSet::Value(int row, int field) const {
    if (!query->Active())
        return QVariant();
    if (Following())
        row = grid->RowsModel()->SourceRow(row);
    if (row < 0 || row >= query->RecordCount())
        return QVariant();
    return query->ValueAt(row, field);
}
