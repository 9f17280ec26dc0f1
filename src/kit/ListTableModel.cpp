/*
 * Maps list rows to table records in blocks of kBlockRecords records. Each scanned block keeps the
 * record numbers it shows, and rowsBefore_ the count of shown rows ahead of it. A row is therefore
 * found by a binary search over blocks, then by its offset inside one block. Blocks and decoded
 * records sit in small caches and are rescanned or reread when evicted. Rows are found block by
 * block, first in reset and then through fetchMore, which announces them as appended rows.
 */
#include "kit/ListTableModel.h"

#include <algorithm>

namespace kit {

namespace {
constexpr int kRowsPerFetch = 256;    // a fetch stops once it found this many rows...
constexpr int kBlocksPerFetch = 16;   // ...or after scanning this many blocks
constexpr int kBlocksCached = 8;
constexpr int kRecordsCached = 512;
} // namespace

ListTableModel::ListTableModel(ListRowSource& source, QList<ListColumn> columns, QObject* parent)
    : ListModel(std::move(columns), parent), source_(source), blocks_(kBlocksCached), records_(kRecordsCached)
{
    for (const ListColumn& def : this->columns())
        fieldIndexes_.push_back(def.field.isEmpty() ? -1 : source_.fieldIndex(def.field));
    reset();
}

void ListTableModel::reset()
{
    recordCount_ = std::max<qint64>(0, source_.recordCount());
    rowsBefore_.clear();
    rowsFound_ = 0;
    blocksScanned_ = 0;
    blocks_.clear();
    records_.clear();
    // Performs the initial fetch without insert signals. The row limit is checked before each
    // block, so the last block may take the count past 256.
    for (int i = 0; i < kBlocksPerFetch && rowsFound_ < kRowsPerFetch && scanNextBlock(); ++i) {
    }
}

std::unique_ptr<ListTableModel::Block> ListTableModel::scanBlock(int block) const
{
    // Block b covers records b*4096+1 up to the next block's first, cut at the record count: block
    // 2 is 8193 to 12288.
    const qint64 first = qint64(block) * kBlockRecords + 1;
    if (first > recordCount_)
        return nullptr;
    auto found = std::make_unique<Block>();
    const qint64 last = std::min(first + kBlockRecords - 1, recordCount_);
    source_.scanVisible(first, last, [&found](qint64 recno) { found->recnos.push_back(recno); });
    return found;
}

void ListTableModel::addScannedBlock(std::unique_ptr<Block> block)
{
    // A block with no shown rows still counts as scanned, so a stretch of deleted or filtered rows
    // does not stall fetching.
    rowsBefore_.push_back(rowsFound_);
    rowsFound_ += qint64(block->recnos.size());
    blocks_.insert(blocksScanned_, block.release());
    ++blocksScanned_;
}

bool ListTableModel::scanNextBlock()
{
    std::unique_ptr<Block> block = scanBlock(blocksScanned_);
    if (!block)
        return false;
    addScannedBlock(std::move(block));
    return true;
}

const ListTableModel::Block& ListTableModel::blockRecords(int block) const
{
    if (Block* cached = blocks_.object(block))
        return *cached;
    std::unique_ptr<Block> fresh = scanBlock(block);
    if (!fresh)
        fresh = std::make_unique<Block>();
    blocks_.insert(block, fresh.release());
    return *blocks_.object(block);
}

int ListTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(std::min<qint64>(rowsFound_, INT_MAX));
}

bool ListTableModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && !allFetched() && !fetching_;
}

bool ListTableModel::allFetched() const
{
    // For example, 10000 records are all fetched once 3 blocks are scanned, as 3 * 4096 = 12288.
    return qint64(blocksScanned_) * kBlockRecords >= recordCount_;
}

void ListTableModel::fetchMore(const QModelIndex& parent)
{
    // Views may ask for more while the rows of this fetch are announced: one fetch at a time.
    if (parent.isValid() || allFetched() || fetching_)
        return;
    fetching_ = true;
    // Count first, then announce: the rows of the new blocks join at the end.
    const qint64 before = rowsFound_;
    const int firstBlock = blocksScanned_;
    std::vector<std::unique_ptr<Block>> found;
    qint64 added = 0;
    for (int i = 0; i < kBlocksPerFetch && added < kRowsPerFetch; ++i) {
        std::unique_ptr<Block> block = scanBlock(firstBlock + i);
        if (!block)
            break;
        added += qint64(block->recnos.size());
        found.push_back(std::move(block));
    }
    if (added > 0)
        beginInsertRows({}, int(before), int(before + added - 1));
    for (auto& block : found)
        addScannedBlock(std::move(block));
    if (added > 0)
        endInsertRows();
    fetching_ = false;
}

void ListTableModel::fetchAll()
{
    // The loop also stops when called during a fetch, where fetchMore would return at once and the
    // loop would never end.
    while (!allFetched() && !fetching_)
        fetchMore({});
}

qint64 ListTableModel::recordAt(int row) const
{
    if (row < 0 || row >= rowsFound_)
        return 0;
    // The block is the last one whose count of earlier rows is at most row, which skips empty
    // blocks. With rowsBefore_ 0, 100, 100, 250, row 150 falls in block 2 at offset 50.
    const auto it = std::upper_bound(rowsBefore_.begin(), rowsBefore_.end(), qint64(row));
    const int block = int(it - rowsBefore_.begin()) - 1;
    const Block& records = blockRecords(block);
    const qint64 offset = row - rowsBefore_[block];
    // A block read again after the table changed may hold fewer rows than counted.
    return offset < qint64(records.recnos.size()) ? records.recnos[offset] : 0;
}

int ListTableModel::rowOfRecord(qint64 recno, bool orNext)
{
    if (recno < 1)
        return -1;
    // Computes the record's block, with numbers past the end clamped to one past the last record:
    // record 5000 is in block 1.
    const int block = int((std::min(recno, recordCount_ + 1) - 1) / kBlockRecords);
    while (blocksScanned_ <= block && !allFetched() && !fetching_)
        fetchMore({});
    // The search starts at that block, or at the last scanned one when fetching stopped short.
    // With orNext it walks on, fetching as it reaches the end of the scanned blocks; lower_bound
    // gives the record or the next shown one.
    for (int b = std::min(block, blocksScanned_ - 1); b >= 0 && b < blocksScanned_; ++b) {
        const Block& records = blockRecords(b);
        const auto it = std::lower_bound(records.recnos.begin(), records.recnos.end(), recno);
        if (it != records.recnos.end() && (*it == recno || orNext))
            return int(rowsBefore_[b] + (it - records.recnos.begin()));
        if (!orNext)
            return -1;
        if (b + 1 >= blocksScanned_ && !allFetched() && !fetching_)
            fetchMore({});
    }
    return orNext && rowsFound_ > 0 ? int(rowsFound_ - 1) : -1;
}

const ListRecord* ListTableModel::record(int row) const
{
    const qint64 recno = recordAt(row);
    if (recno == 0)
        return nullptr;
    if (ListRecord* cached = records_.object(recno))
        return cached;
    auto fresh = std::make_unique<ListRecord>();
    // A failed read is not cached, so the row is tried again on its next use.
    if (!source_.read(recno, *fresh))
        return nullptr;
    records_.insert(recno, fresh.release());
    return records_.object(recno);
}

QVariant ListTableModel::fieldValue(int row, const QString& field) const
{
    const ListRecord* rec = record(row);
    return rec ? rec->value(source_.fieldIndex(field)) : QVariant();
}

int ListTableModel::fieldOf(int column) const
{
    return column >= 0 && column < int(fieldIndexes_.size()) ? fieldIndexes_[column] : -1;
}

QVariant ListTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.model() != this || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const ListRecord* rec = record(index.row());
    if (!rec)
        return {};
    const ListColumn& def = column(index.column());
    const QVariant value = def.get ? def.get(*rec) : rec->value(fieldOf(index.column()));
    return cellData(value, index.column(), role);
}

bool ListTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.model() != this || index.row() >= rowCount() || index.column() >= columnCount())
        return false;
    QVariant stored = value;
    // A check box toggled through the check state role is stored as a logical. Roles other than
    // this and EditRole are refused without setting lastError_.
    if (role == Qt::CheckStateRole)
        stored = value.toInt() == Qt::Checked;
    else if (role != Qt::EditRole)
        return false;
    const int field = fieldOf(index.column());
    const qint64 recno = recordAt(index.row());
    if (field < 0 || recno == 0) {
        lastError_ = QStringLiteral("column without a field");
        return false;
    }
    if (column(index.column()).kind == ListCellKind::Check)
        stored = stored.toBool();
    QString error;
    if (!source_.write(recno, field, stored, &error)) {
        lastError_ = error;
        return false;
    }
    lastError_.clear();
    // The cached copy is dropped so the row is read back from the table. The whole row is
    // announced, as columns computed by get may read the changed field.
    records_.remove(recno);
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    return true;
}

int ListTableModel::editWidth(int row, int column) const
{
    // Edit width priority: the column's own setting, else the field's width with at least 1, else
    // the base default.
    if (this->column(column).editWidth > 0)
        return this->column(column).editWidth;
    const int field = fieldOf(column);
    if (field >= 0)
        return std::max(1, source_.fieldWidth(field));
    return ListModel::editWidth(row, column);
}

void ListTableModel::refresh()
{
    beginResetModel();
    reset();
    fetching_ = true; // views asking for more rows while the reset is announced wait for the next ask
    endResetModel();
    fetching_ = false;
}

void ListTableModel::forgetRecord(qint64 recno)
{
    records_.remove(recno);
}

} // namespace kit
