#include "kit/ListArrayModel.h"

namespace kit {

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
    if (!index.isValid() || index.model() != this || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    return cellData(rows_.at(index.row()).at(index.column()), index.column(), role);
}

bool ListArrayModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.model() != this || index.row() >= rowCount() || index.column() >= columnCount())
        return false;
    QVariant stored = value;
    if (role == Qt::CheckStateRole)
        stored = value.toInt() == Qt::Checked;
    else if (role != Qt::EditRole)
        return false;
    if (column(index.column()).kind == ListCellKind::Check)
        stored = stored.toBool();
    rows_[index.row()][index.column()] = stored;
    emit dataChanged(index, index);
    return true;
}

ListArrayModel::Row ListArrayModel::row(int row) const
{
    return row >= 0 && row < rows_.size() ? rows_.at(row) : Row();
}

QVariant ListArrayModel::cell(int row, int column) const
{
    if (row < 0 || row >= rows_.size() || column < 0 || column >= columnCount())
        return {};
    return rows_.at(row).at(column);
}

ListArrayModel::Row ListArrayModel::completed(Row row) const
{
    const Row blank = blankRow();
    while (row.size() < blank.size())
        row.append(blank.at(row.size()));
    while (row.size() > blank.size())
        row.removeLast();
    return row;
}

void ListArrayModel::setRows(QList<Row> rows)
{
    beginResetModel();
    for (Row& row : rows)
        row = completed(std::move(row));
    rows_ = std::move(rows);
    endResetModel();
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
    rows_.append(completed(std::move(row)));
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

bool ListArrayModel::holdsBlankRowOnly() const
{
    return rows_.size() == 1 && rows_.first() == blankRow();
}

} // namespace kit
