#pragma once
// Array mode: the list holds its own rows, each a list of cell values (bool for check cells, text
// otherwise). Screens change rows through this model; the list control follows.
#include "kit/ListModel.h"

#include <QVariantList>

namespace kit {

class ListArrayModel : public ListModel {
    Q_OBJECT
public:
    using Row = QVariantList;

    explicit ListArrayModel(QList<ListColumn> columns, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    const QList<Row>& rows() const { return rows_; }
    Row row(int row) const;                        // empty when out of range
    QVariant cell(int row, int column) const;      // invalid when out of range
    void setRows(QList<Row> rows);                 // short rows are filled with blank cells
    void setCell(int row, int column, const QVariant& value);
    void appendRow(Row row);
    void removeRowAt(int row);
    void clear();                                  // no rows at all (the control draws a placeholder row)

    // The blank row: check cells false, text cells one blank each.
    Row blankRow() const;
    void setBlankRow();                            // the list becomes the blank row alone
    bool holdsBlankRowOnly() const;

private:
    Row completed(Row row) const;
    QList<Row> rows_;
};

} // namespace kit
