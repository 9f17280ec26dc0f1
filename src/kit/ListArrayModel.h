#pragma once
// Array mode: the list holds its own rows, each a list of cell values (bool for check cells, text
// otherwise). Screens change rows through this model; the list control follows.
//
// The rows are kept packed, one byte string per row (a kind byte per cell, text in UTF-8), so that a
// list of a million rows costs about what its texts take; a cell is unpacked when it is asked for.
#include "kit/ListModel.h"

#include <QByteArray>
#include <QVariantList>
#include <string_view>

namespace kit {

// One row as the model keeps it, built cell by cell. Cells left out at the end are the blank row's.
class PackedRow {
public:
    void addBool(bool value);
    // UTF-8 text as it stands (an invalid sequence shows as U+FFFD, as QString::fromUtf8 makes it).
    void addText(std::string_view utf8);
    void addText(const QString& text);
    void addValue(const QVariant& value);
    // A text the model keeps once for many rows (ListArrayModel::share).
    void addShared(int index);

    int cells() const { return cells_; }
    const QByteArray& bytes() const { return bytes_; }

    // A row reused to build many: emptied with its room kept, and copied out at its exact size.
    void clear();
    void reserve(qsizetype bytes) { bytes_.reserve(bytes); }
    PackedRow compacted() const;

    // The value of cell `column` of packed bytes (invalid past the last cell); `shared` holds the
    // texts of shared cells.
    static QVariant cellOf(const QByteArray& packed, int column, const QList<QByteArray>& shared);

private:
    QByteArray bytes_;
    int cells_ = 0;
};

class ListArrayModel : public ListModel {
    Q_OBJECT
public:
    using Row = QVariantList;

    explicit ListArrayModel(QList<ListColumn> columns, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    QList<Row> rows() const;                       // every row unpacked
    Row row(int row) const;                        // empty when out of range
    QVariant cell(int row, int column) const;      // invalid when out of range
    void setRows(QList<Row> rows);                 // short rows are filled with blank cells
    void setCell(int row, int column, const QVariant& value);
    void appendRow(Row row);
    void removeRowAt(int row);
    void clear();                                  // no rows at all (the control draws a placeholder row)

    // Packed rows: short ones are filled with blank cells. One signal for the lot.
    void appendPacked(QList<PackedRow> rows);
    void setPacked(QList<PackedRow> rows);
    // Keeps a UTF-8 text once for the packed rows that name it (until rows are next set unpacked).
    int share(std::string_view utf8);
    QVariant cellOf(const PackedRow& row, int column) const;

    // The blank row: check cells false, text cells one blank each.
    Row blankRow() const;
    void setBlankRow();                            // the list becomes the blank row alone
    bool holdsBlankRowOnly() const;

private:
    QByteArray packed(const Row& row) const;
    QByteArray completed(const PackedRow& row) const;
    QList<QByteArray> rows_;
    QList<QByteArray> shared_;
};

} // namespace kit
