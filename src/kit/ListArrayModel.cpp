/*
 * Keeps the array-mode rows as packed byte strings and unpacks single cells only when asked, for
 * the Qt item model interface. PackedRow appends one kind byte per cell. Text, streamed values and
 * shared cells follow it with a 7-bit variable-length number, and text and streamed values then
 * carry that many payload bytes. PackedRow::cellOf walks these from the start to reach a column.
 * ListArrayModel holds rows_ and shared_, the texts named by shared cells. Every row stored in
 * rows_ passes through completed, so it has exactly columnCount() cells, and an edit unpacks the
 * whole row, changes one cell and repacks it.
 */
#include "kit/ListArrayModel.h"

#include <QDataStream>
#include <QIODevice>

namespace kit {

namespace {

// Kinds of packed cells: the common values take their kind byte alone.
enum Kind : char { kInvalid, kFalse, kTrue, kBlank, kEmpty, kText, kOther, kShared };

// Writes seven bits per byte, lowest first, with the high bit set while more bytes follow. For
// example, 300 becomes 0xAC (44 with the flag) and then 0x02. The do-while makes 0 a single 0x00
// byte.
void PutLength(QByteArray& bytes, size_t length)
{
    do {
        const unsigned char low = length & 0x7f;
        length >>= 7;
        bytes.append(char(length ? low | 0x80 : low));
    } while (length);
}

// Reads the number PutLength wrote, starting at `at` and leaving `at` just past it. For example,
// 0xAC 0x02 gives 44 + (2 << 7) = 300. If the bytes end mid-number, it returns what was read so
// far.
size_t GetLength(const QByteArray& bytes, qsizetype& at)
{
    size_t length = 0;
    for (int shift = 0; at < bytes.size(); shift += 7) {
        const auto byte = static_cast<unsigned char>(bytes.at(at++));
        length |= size_t(byte & 0x7f) << shift;
        if (!(byte & 0x80))
            break;
    }
    return length;
}

} // namespace

void PackedRow::addBool(bool value)
{
    bytes_.append(value ? kTrue : kFalse);
    ++cells_;
}

// An empty text and a single blank, the blank row's text cell, take only their kind byte; any
// other text is stored as kind, length and UTF-8 bytes.
void PackedRow::addText(std::string_view utf8)
{
    ++cells_;
    if (utf8.empty()) {
        bytes_.append(kEmpty);
    } else if (utf8 == " ") {
        bytes_.append(kBlank);
    } else {
        bytes_.append(kText);
        PutLength(bytes_, utf8.size());
        bytes_.append(utf8.data(), qsizetype(utf8.size()));
    }
}

void PackedRow::addText(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    addText(std::string_view(utf8.constData(), size_t(utf8.size())));
}

// Invalid, bool and string values get the compact kinds above. Every other type is serialized with
// QDataStream and stored as kText's sibling kOther with the stream's length, so cellOf can skip it
// without decoding.
void PackedRow::addValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        bytes_.append(kInvalid);
        ++cells_;
        return;
    case QMetaType::Bool: addBool(value.toBool()); return;
    case QMetaType::QString: addText(value.toString()); return;
    default: break;
    }
    QByteArray stream;
    QDataStream out(&stream, QIODevice::WriteOnly);
    out << value;
    bytes_.append(kOther);
    PutLength(bytes_, size_t(stream.size()));
    bytes_.append(stream);
    ++cells_;
}

// resize(0) empties the array while keeping its allocation, so one PackedRow can be refilled for
// many rows.
void PackedRow::clear()
{
    bytes_.resize(0);
    cells_ = 0;
}

// Copies through the raw pointer and size so the copy's buffer holds only the used bytes, not the
// room a reused row reserved.
PackedRow PackedRow::compacted() const
{
    PackedRow copy;
    copy.bytes_ = QByteArray(bytes_.constData(), bytes_.size());
    copy.cells_ = cells_;
    return copy;
}

void PackedRow::addShared(int index)
{
    bytes_.append(kShared);
    PutLength(bytes_, size_t(index));
    ++cells_;
}

// Walks the cells from the first, so the cost grows with `column`. Skipped cells advance `at` by
// their payload length. A shared cell has no payload, because its number is the index into
// `shared`, which is why it continues without moving `at`. It returns an invalid value when the
// bytes end before `column`, when an index is outside `shared`, or for an unknown kind.
QVariant PackedRow::cellOf(const QByteArray& packed, int column, const QList<QByteArray>& shared)
{
    qsizetype at = 0;
    for (int n = 0; at < packed.size(); ++n) {
        const char kind = packed.at(at++);
        size_t length = 0;
        if (kind == kText || kind == kOther || kind == kShared)
            length = GetLength(packed, at);
        if (kind == kShared) {
            if (n < column)
                continue;
            return length < size_t(shared.size()) ? QString::fromUtf8(shared.at(qsizetype(length))) : QVariant();
        }
        if (n < column) {
            at += qsizetype(length);
            continue;
        }
        switch (kind) {
        case kFalse: return false;
        case kTrue: return true;
        case kBlank: return QStringLiteral(" ");
        case kEmpty: return QString();
        case kText: return QString::fromUtf8(packed.constData() + at, qsizetype(length));
        case kOther: {
            // The streamed value is read from a copy of just its own bytes, so a bad stream cannot
            // read into the next cell.
            QDataStream in(packed.mid(at, qsizetype(length)));
            QVariant value;
            in >> value;
            return value;
        }
        default: return {};
        }
    }
    return {};
}

ListArrayModel::ListArrayModel(QList<ListColumn> columns, QObject* parent)
    : ListModel(std::move(columns), parent)
{
}

int ListArrayModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows_.size();
}

QVariant ListArrayModel::data(const QModelIndex& index, int role) const
{
    // Indexes from another model, past the rows or past the columns give an invalid value. The
    // unpacked cell then goes to cellData with the role.
    if (!index.isValid() || index.model() != this || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    return cellData(PackedRow::cellOf(rows_.at(index.row()), index.column(), shared_), index.column(), role);
}

bool ListArrayModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.model() != this || index.row() >= rowCount() || index.column() >= columnCount())
        return false;
    QVariant stored = value;
    // A check-state edit arrives as a Qt::CheckState number and is stored as a bool; roles other
    // than check state and edit are refused.
    if (role == Qt::CheckStateRole)
        stored = value.toInt() == Qt::Checked;
    else if (role != Qt::EditRole)
        return false;
    // Check columns always hold a bool, whatever value was given.
    if (column(index.column()).kind == ListCellKind::Check)
        stored = stored.toBool();
    // The row is unpacked whole, one cell replaced and repacked, since packed cells cannot be
    // changed in place.
    Row changed = row(index.row());
    changed[index.column()] = stored;
    rows_[index.row()] = packed(changed);
    emit dataChanged(index, index);
    return true;
}

QList<ListArrayModel::Row> ListArrayModel::rows() const
{
    QList<Row> all;
    all.reserve(rows_.size());
    for (int n = 0; n < rows_.size(); ++n)
        all.append(row(n));
    return all;
}

ListArrayModel::Row ListArrayModel::row(int row) const
{
    Row values;
    if (row < 0 || row >= rows_.size())
        return values;
    values.reserve(columnCount());
    for (int c = 0; c < columnCount(); ++c)
        values.append(PackedRow::cellOf(rows_.at(row), c, shared_));
    return values;
}

QVariant ListArrayModel::cell(int row, int column) const
{
    if (row < 0 || row >= rows_.size() || column < 0 || column >= columnCount())
        return {};
    return PackedRow::cellOf(rows_.at(row), column, shared_);
}

QByteArray ListArrayModel::packed(const Row& row) const
{
    PackedRow p;
    for (qsizetype c = 0; c < row.size() && c < columnCount(); ++c)
        p.addValue(row.at(c));
    return completed(p);
}

// Pads a short row with blank cells (false for checks, one blank for text). A row with too many
// cells is rebuilt from its first columnCount() cells. The rebuild turns shared cells into plain
// text copies, since cellOf resolves them through shared_.
QByteArray ListArrayModel::completed(const PackedRow& row) const
{
    if (row.cells() == columnCount())
        return row.bytes();
    PackedRow whole = row;
    if (whole.cells() > columnCount()) {
        whole = PackedRow();
        for (int c = 0; c < columnCount(); ++c)
            whole.addValue(PackedRow::cellOf(row.bytes(), c, shared_));
    }
    for (int c = whole.cells(); c < columnCount(); ++c) {
        if (column(c).kind == ListCellKind::Check)
            whole.addBool(false);
        else
            whole.addText(std::string_view(" "));
    }
    return whole.bytes();
}

void ListArrayModel::setRows(QList<Row> rows)
{
    beginResetModel();
    rows_.clear();
    rows_.reserve(rows.size());
    for (const Row& row : rows)
        rows_.append(packed(row));
    // No packed row built from Row values names a shared text, so the table of shared texts is
    // emptied here.
    rows.clear();
    shared_.clear();
    endResetModel();
}

void ListArrayModel::setPacked(QList<PackedRow> rows)
{
    beginResetModel();
    rows_.clear();
    rows_.reserve(rows.size());
    for (const PackedRow& row : rows)
        rows_.append(completed(row));
    endResetModel();
}

// Returns the index a PackedRow::addShared call should be given. Indices grow from 0 and are never
// reused until setRows empties the table.
int ListArrayModel::share(std::string_view utf8)
{
    shared_.append(QByteArray(utf8.data(), qsizetype(utf8.size())));
    return int(shared_.size() - 1);
}

QVariant ListArrayModel::cellOf(const PackedRow& row, int column) const
{
    return PackedRow::cellOf(row.bytes(), column, shared_);
}

void ListArrayModel::appendPacked(QList<PackedRow> rows)
{
    if (rows.isEmpty())
        return;
    // Announces exactly the new row range, for example rows 10 to 12 when three rows join ten.
    beginInsertRows({}, rows_.size(), rows_.size() + rows.size() - 1);
    for (const PackedRow& row : rows)
        rows_.append(completed(row));
    endInsertRows();
}

void ListArrayModel::setCell(int row, int column, const QVariant& value)
{
    if (row < 0 || row >= rows_.size() || column < 0 || column >= columnCount())
        return;
    setData(index(row, column), value, Qt::EditRole);
}

void ListArrayModel::appendRow(Row row)
{
    beginInsertRows({}, rows_.size(), rows_.size());
    rows_.append(packed(row));
    endInsertRows();
}

void ListArrayModel::removeRowAt(int row)
{
    if (row < 0 || row >= rows_.size())
        return;
    beginRemoveRows({}, row, row);
    rows_.removeAt(row);
    endRemoveRows();
}

void ListArrayModel::clear()
{
    setRows({});
}

ListArrayModel::Row ListArrayModel::blankRow() const
{
    Row row;
    for (const ListColumn& def : columns())
        row.append(def.kind == ListCellKind::Check ? QVariant(false) : QVariant(QStringLiteral(" ")));
    return row;
}

void ListArrayModel::setBlankRow()
{
    setRows({blankRow()});
}

// Compares packed bytes, so a single row counts only when every cell equals the blank row's value
// and kind.
bool ListArrayModel::holdsBlankRowOnly() const
{
    return rows_.size() == 1 && rows_.first() == packed(blankRow());
}

} // namespace kit
