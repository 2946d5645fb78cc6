#include "ResultRows.h"

#include <QStringDecoder>
#include <algorithm>
#include <cstdlib>
#include <new>
#include <sqlite3.h>
#ifdef __linux__
#include <sys/mman.h>
#endif

namespace {

const size_t HugePage = size_t(1) << 21;

} // namespace

void* ResultRows::Allocate(size_t bytes) {
    void* block = nullptr;
    if (bytes >= HugePage) {
        const size_t rounded = (bytes + HugePage - 1) / HugePage * HugePage;
        block = std::aligned_alloc(HugePage, rounded);
#ifdef __linux__
        if (block)
            madvise(block, rounded, MADV_HUGEPAGE);
#endif
    } else {
        block = std::malloc(bytes);
    }
    if (!block)
        throw std::bad_alloc();
    return block;
}

void ResultRows::FreeBlock::operator()(void* block) const {
    std::free(block);
}

static_assert(ResultRows::IntegerType == SQLITE_INTEGER && ResultRows::RealType == SQLITE_FLOAT &&
              ResultRows::TextType == SQLITE_TEXT);

void ResultRows::Reset() {
    extentsKnown = false;
    used = 0;
    rows = 0;
    columns = 0;
    textBlocksUsed = 0;
    textCursor = nullptr;
    textLeft = 0;
}

void ResultRows::Clear() {
    Reset();
    blocks.clear();
    capacity = 0;
    texts.clear();
}

void ResultRows::Trim() {
    const size_t needed = (used + BlockSize - 1) / BlockSize;
    if (needed < blocks.size()) {
        // More than one block was there, so every block kept is a full one.
        blocks.resize(needed);
        capacity = needed * BlockSize;
    }
    texts.resize(textBlocksUsed);
}

int ResultRows::Load(sqlite3_stmt* statement, int maxRows) {
    Reset();
    columns = sqlite3_column_count(statement);
    extents.assign(static_cast<size_t>(columns), Extent());
    extentsKnown = true;
    return LoadMore(statement, maxRows);
}

int ResultRows::LoadMore(sqlite3_stmt* statement, int maxRows) {
    int code = SQLITE_ROW;
    for (int added = 0; maxRows < 0 || added < maxRows; ++added) {
        if ((code = sqlite3_step(statement)) != SQLITE_ROW)
            break;
        for (int c = 0; c < columns; ++c) {
            Cell& cell = NewCell();
            cell.Type = sqlite3_column_type(statement, c);
            cell.Length = 0;
            switch (cell.Type) {
            case SQLITE_INTEGER:
                cell.Integer = sqlite3_column_int64(statement, c);
                break;
            case SQLITE_FLOAT:
                cell.Real = sqlite3_column_double(statement, c);
                break;
            case SQLITE_TEXT: {
                // The text first, then its length, as the engine asks.
                const unsigned char* bytes = sqlite3_column_text(statement, c);
                cell.Length = sqlite3_column_bytes(statement, c);
                cell.Bytes = Keep(bytes, static_cast<size_t>(cell.Length));
                break;
            }
            case SQLITE_BLOB: {
                const void* bytes = sqlite3_column_blob(statement, c);
                cell.Length = sqlite3_column_bytes(statement, c);
                cell.Bytes = Keep(bytes, static_cast<size_t>(cell.Length));
                break;
            }
            default:
                cell.Integer = 0;
                break;
            }
            Follow(extents[static_cast<size_t>(c)], cell);
        }
        ++rows;
    }
    if (code != SQLITE_ROW)
        Trim();
    return code;
}

void ResultRows::Begin(int columnCount) {
    Reset();
    columns = columnCount;
    nextColumn = 0;
    extents.assign(static_cast<size_t>(columns), Extent());
    extentsKnown = true;
}

void ResultRows::AddNull() {
    Cell& cell = NewCell();
    cell.Type = SQLITE_NULL;
    cell.Length = 0;
    cell.Integer = 0;
    ++nextColumn;
}

void ResultRows::AddInteger(qint64 value) {
    Cell& cell = NewCell();
    cell.Type = SQLITE_INTEGER;
    cell.Length = 0;
    cell.Integer = value;
    Follow(extents[static_cast<size_t>(nextColumn++)], cell);
}

void ResultRows::AddReal(double value) {
    Cell& cell = NewCell();
    cell.Type = SQLITE_FLOAT;
    cell.Length = 0;
    cell.Real = value;
    Follow(extents[static_cast<size_t>(nextColumn++)], cell);
}

void ResultRows::AddText(const char* bytes, int length) {
    Cell& cell = NewCell();
    cell.Type = SQLITE_TEXT;
    cell.Length = length;
    cell.Bytes = Keep(bytes, static_cast<size_t>(length));
    Follow(extents[static_cast<size_t>(nextColumn++)], cell);
}

QVariant ResultRows::Value(int row, int column) const {
    const Cell& cell = At(row, column);
    switch (cell.Type) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qlonglong>(cell.Integer));
    case SQLITE_FLOAT:
        return QVariant(cell.Real);
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(cell.Bytes, cell.Length));
    case SQLITE_BLOB:
        return QVariant(QByteArray(cell.Bytes, cell.Length));
    default:
        return QVariant();
    }
}

bool ResultRows::AppendText(int row, int column, QString* out) const {
    const Cell& cell = At(row, column);
    if (cell.Type != SQLITE_TEXT)
        return false;
    // UTF-8 never takes fewer bytes than UTF-16 units; the decoder writes into the room made.
    const qsizetype before = out->size();
    out->resize(before + cell.Length);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QChar* end = decoder.appendToBuffer(out->data() + before, QByteArrayView(cell.Bytes, cell.Length));
    out->resize(end - out->constData());
    return true;
}

std::vector<QVariant> ResultRows::Row(int row) const {
    std::vector<QVariant> values;
    values.reserve(static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c)
        values.push_back(Value(row, c));
    return values;
}

double ResultRows::Number(int row, int column) const {
    double number = 0;
    if (NumberAt(row, column, &number) || IsNull(row, column))
        return number;
    return Value(row, column).toDouble(); // a text counts for the number it reads as
}

bool ResultRows::IsNull(int row, int column) const {
    return At(row, column).Type == SQLITE_NULL;
}

bool ResultRows::TextBytes(int row, int column, QByteArrayView* out) const {
    const Cell& cell = At(row, column);
    if (cell.Type != SQLITE_TEXT)
        return false;
    *out = QByteArrayView(cell.Bytes, cell.Length);
    return true;
}

double ResultRows::Sum(int column) const {
    double sum = 0;
    for (int row = 0; row < rows; ++row) {
        const Cell& cell = At(row, column);
        switch (cell.Type) {
        case SQLITE_INTEGER:
            sum += static_cast<double>(cell.Integer);
            break;
        case SQLITE_FLOAT:
            sum += cell.Real;
            break;
        case SQLITE_NULL:
            break;
        default: // a text counts for the number it reads as
            sum += Value(row, column).toDouble();
            break;
        }
    }
    return sum;
}

bool ResultRows::NumberAt(int row, int column, double* number) const {
    const Cell& cell = At(row, column);
    if (cell.Type == SQLITE_INTEGER)
        *number = static_cast<double>(cell.Integer);
    else if (cell.Type == SQLITE_FLOAT)
        *number = cell.Real;
    else
        return false;
    return true;
}

ResultRows::Cell ResultRows::ToCell(const QVariant& value) {
    Cell cell;
    cell.Type = SQLITE_NULL;
    cell.Length = 0;
    cell.Integer = 0;
    if (value.isNull())
        return cell;
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        cell.Type = SQLITE_INTEGER;
        cell.Integer = value.toLongLong();
        return cell;
    case QMetaType::Double:
    case QMetaType::Float:
        cell.Type = SQLITE_FLOAT;
        cell.Real = value.toDouble();
        return cell;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        cell.Type = SQLITE_BLOB;
        cell.Length = static_cast<int>(bytes.size());
        cell.Bytes = Keep(bytes.constData(), static_cast<size_t>(bytes.size()));
        return cell;
    }
    default: {
        // A changed text is kept anew; the old one stays unused in its block until the next load.
        const QByteArray bytes = value.toString().toUtf8();
        cell.Type = SQLITE_TEXT;
        cell.Length = static_cast<int>(bytes.size());
        cell.Bytes = Keep(bytes.constData(), static_cast<size_t>(bytes.size()));
        return cell;
    }
    }
}

void ResultRows::SetValue(int row, int column, const QVariant& value) {
    At(row, column) = ToCell(value);
    extentsKnown = false;
}

void ResultRows::AppendRow(const std::vector<QVariant>& values) {
    extentsKnown = false;
    for (int c = 0; c < columns; ++c)
        NewCell() = ToCell(c < static_cast<int>(values.size()) ? values[static_cast<size_t>(c)] : QVariant());
    ++rows;
}

void ResultRows::Grow() {
    if (blocks.empty()) {
        blocks.push_back(NewBlock<Cell>(FirstBlockSize));
        capacity = FirstBlockSize;
    } else if (capacity < BlockSize) {
        // The only block is still small: it doubles.
        const size_t grown = std::min(capacity * 2, BlockSize);
        auto larger = NewBlock<Cell>(grown);
        std::copy(blocks[0].get(), blocks[0].get() + used, larger.get());
        blocks[0] = std::move(larger);
        capacity = grown;
    } else {
        blocks.push_back(NewBlock<Cell>(BlockSize));
        capacity += BlockSize;
    }
}

void ResultRows::NextTextBlock(size_t length) {
    // The next block of an earlier load is used again when the text fits in it.
    if (textBlocksUsed == texts.size() || texts[textBlocksUsed].Size < length) {
        const size_t size = textBlocksUsed == 0 ? FirstTextBlockSize
                                                : std::min(texts[textBlocksUsed - 1].Size * 2, TextBlockSize);
        TextBlock block;
        block.Size = std::max(size, length);
        block.Bytes = NewBlock<char>(block.Size);
        if (textBlocksUsed == texts.size())
            texts.push_back(std::move(block));
        else
            texts[textBlocksUsed] = std::move(block);
    }
    textCursor = texts[textBlocksUsed].Bytes.get();
    textLeft = texts[textBlocksUsed].Size;
    ++textBlocksUsed;
}

const ResultRows::Extent* ResultRows::ColumnExtent(int column) const {
    if (!extentsKnown || column < 0 || column >= static_cast<int>(extents.size()))
        return nullptr;
    return &extents[static_cast<size_t>(column)];
}

int ResultRows::TextUnits(QByteArrayView bytes) {
    int units = 0;
    const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = at + bytes.size();
    while (at < end) {
        const unsigned char lead = *at;
        if (lead < 0x80) {
            units += 1;
            at += 1;
        } else if ((lead & 0xE0) == 0xC0) {
            units += 1;
            at += 2;
        } else if ((lead & 0xF0) == 0xE0 && end - at >= 3) {
            const int code = ((lead & 0x0F) << 12) | ((at[1] & 0x3F) << 6) | (at[2] & 0x3F);
            units += code >= 0x2e80 ? 2 : 1;
            at += 3;
        } else if ((lead & 0xF8) == 0xF0) {
            units += 4;
            at += 4;
        } else {
            units += 2; // a byte that starts no character reads as U+FFFD
            at += 1;
        }
    }
    return std::min(units, static_cast<int>(bytes.size()));
}

void ResultRows::EraseRow(int row) {
    extentsKnown = false;
    // Rare (deleting a row of an open result): the later cells move up by one row.
    for (size_t i = static_cast<size_t>(row) * columns; i + columns < used; ++i)
        CellAt(i) = CellAt(i + columns);
    used -= static_cast<size_t>(columns);
    --rows;
}
