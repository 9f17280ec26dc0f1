#pragma once
// Base of the two list models: the column definitions and what the list control asks of a model.
#include "kit/ListColumn.h"

#include <QAbstractTableModel>
#include <QList>

namespace kit {

// The text a cell shows: dates dd/mm/yy, logicals empty (drawn as boxes), numbers with the column's
// decimals, in European form (1.234,50) when european is set, text as stored.
QString ListCellText(const QVariant& value, const ListColumn& column, bool european);

class ListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ListModel(QList<ListColumn> columns, QObject* parent = nullptr);

    const QList<ListColumn>& columns() const { return columns_; }
    const ListColumn& column(int index) const { return columns_.at(index); }

    // Positions the in-place editor of a cell offers.
    virtual int editWidth(int row, int column) const;

    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

protected:
    // Display, edit, check state and alignment of a value shown in a column.
    QVariant cellData(const QVariant& value, int column, int role) const;

private:
    QList<ListColumn> columns_;
};

} // namespace kit
