#pragma once
// Table mode: the rows of an open table, read on demand. Only the rows the list shows are decoded and
// cached; which rows are visible is kept per block of records as a count, so memory stays flat in the
// size of the table. Rows are found block by block as the list scrolls (canFetchMore / fetchMore),
// so a table of a million rows opens at once.
#include "kit/ListModel.h"
#include "kit/ListRowSource.h"

#include <QCache>
#include <memory>
#include <vector>

namespace kit {

class ListTableModel : public ListModel {
    Q_OBJECT
public:
    // The source must outlive the model.
    ListTableModel(ListRowSource& source, QList<ListColumn> columns, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    int editWidth(int row, int column) const override;

    ListRowSource& source() const { return source_; }
    qint64 recordAt(int row) const;      // record number of a shown row; 0 when out of range
    // Its row, finding rows up to it; -1 when it is not shown, or with orNext the row of the next
    // shown record (the last row when none follows; -1 when the list is empty).
    int rowOfRecord(qint64 recno, bool orNext = false);
    // A shown row as read (cached while in sight), and one field of it by name; for colour rules and
    // for actions on the current row. Null / invalid when the row cannot be read.
    const ListRecord* rowRecord(int row) const { return record(row); }
    QVariant fieldValue(int row, const QString& field) const;
    void fetchAll();                     // finds every shown row (the list's last row needs it)
    bool allFetched() const;
    void refresh();                      // re-reads the table: count, visibility, values
    void forgetRecord(qint64 recno);     // drops a cached row so it is read again
    QString lastError() const { return lastError_; }

    static constexpr qint64 kBlockRecords = 4096;

private:
    struct Block {
        std::vector<qint64> recnos; // shown rows of the block, in order
    };
    void reset();
    std::unique_ptr<Block> scanBlock(int block) const; // null past the last record
    void addScannedBlock(std::unique_ptr<Block> block);
    bool scanNextBlock();
    const Block& blockRecords(int block) const;
    const ListRecord* record(int row) const;
    int fieldOf(int column) const;

    ListRowSource& source_;
    std::vector<int> fieldIndexes_;
    qint64 recordCount_ = 0;
    std::vector<qint64> rowsBefore_;   // per scanned block: shown rows in the blocks before it
    qint64 rowsFound_ = 0;
    int blocksScanned_ = 0;
    bool fetching_ = false;
    mutable QCache<int, Block> blocks_;
    mutable QCache<qint64, ListRecord> records_;
    QString lastError_;
};

} // namespace kit
