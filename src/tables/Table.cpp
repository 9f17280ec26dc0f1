/*
 * Implements Record and Table on top of Impl's single buffered current row (buf, recno, eof).
 * GoTop, GoBottom, Skip, GoTo, Read and the scans first call FlushRow, so pending changes of the
 * row being left reach the file before another row is loaded. On shared tables the header count is
 * re-read (RefreshCount) whenever a move or read goes past the known count, which makes other
 * programs' appends visible. Writes need the row lock on shared tables and pass through
 * KeepOriginal, so the index sees the row as it was. Forward moves read through ForwardRows and
 * scans through ScanRows; both use the same deleted-flag and filter test.
 */
#include "tables/TableImpl.h"


#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <unistd.h>
#include <vector>

namespace tables {

// ---- Record

bool Record::Deleted() const
{
    // A default Record has no bytes and reads as not deleted. Only a '*' in the first byte marks
    // deletion.
    return !bytes_.empty() && bytes_[0] == '*';
}

QVariant Record::Get(int field) const
{
    if (!shape_ || field < 0 || size_t(field) >= shape_->fields.size())
        throw TableError(Kind::Usage, QStringLiteral("No field %1").arg(field));
    // Memos are read through the table that gave the record. Without a table, a memo reads as an
    // empty string.
    const Table::Impl* d = table_ ? table_->d.get() : nullptr;
    return DecodeField(*shape_, field, bytes_.data(), [d](uint32_t b) { return d ? d->ReadMemo(b) : QString(); });
}

QVariant Record::Get(QAnyStringView field) const
{
    if (!table_)
        throw TableError(Kind::Usage, QStringLiteral("Empty record"));
    // The name is matched through the table, since the record holds only the shape. A default
    // Record throws above before shape_ is used.
    const int i = table_->FieldIndex(field);
    if (i < 0)
        throw TableError(Kind::Usage, QStringLiteral("%1: no field %2").arg(shape_->path, field.toString()));
    return Get(i);
}

// ---- Table::Impl

namespace {
// These field types hold a memo-file block number, so CheckMemoRows collects them for every row.
bool PointsIntoMemo(const FieldDef& f) { return f.type == 'M' || f.type == 'G' || f.type == 'P'; }
} // namespace

// The rows are read in pieces, a few reads for many rows, and their memos in one pass over the memo file.
void Table::Impl::CheckMemoRows()
{
    if (memoRowsChecked)
        return;
    RefreshCount();
    // A row added by Append and not yet written is left out, because it exists only in memory. For
    // example, count 10 with appending 10 checks rows 1 to 9.
    const uint32_t rows = appending ? appending - 1 : count;
    const uint32_t rl = shape->recordLength;
    // Rows per read: a 100-byte record gives 262144 / 100 = 2621 rows. A record longer than the
    // cache reads one row at a time.
    const uint32_t chunkRows = std::max<uint32_t>(1, kCacheBytes / rl);
    std::vector<std::pair<uint32_t, uint32_t>> memos; // (block, row)
    QByteArray chunk;
    for (uint64_t first = 1; first <= rows; first += chunkRows) {
        // The last piece may be shorter. For example, 5000 rows in pieces of 2621 read 2621 and
        // then 2379.
        const uint32_t k = uint32_t(std::min<uint64_t>(chunkRows, rows - first + 1));
        chunk.resize(qsizetype(k) * rl);
        ReadExact(chunk.data(), size_t(k) * rl, RecordOffset(uint32_t(first)), uint32_t(first));
        for (uint32_t i = 0; i < k; ++i)
            for (size_t f = 0; f < shape->fields.size(); ++f) {
                const char* rec = chunk.constData() + size_t(i) * rl;
                // A zero block means no memo and is not collected. Each pair keeps its row number
                // so a clash can be named.
                if (PointsIntoMemo(shape->fields[f]))
                    if (const uint32_t block = MemoBlock(*shape, int(f), rec))
                        memos.emplace_back(block, uint32_t(first + i));
            }
    }
    memo->CheckApart(std::move(memos));
    // The check is marked done only after the whole pass succeeds. A throw leaves it to run again
    // on the next memo write.
    memoRowsChecked = true;
}

// ---- Table

QString Table::Alias() const { return QFileInfo(d->path).completeBaseName().toUpper(); }
QString Table::Path() const { return d->path; }
bool Table::Exclusive() const { return d->mode == OpenMode::Exclusive; }
bool Table::HideDeleted() const { return d->hideDeleted; }
// Takes effect on the next move or scan. The current row stays loaded even if it is now hidden.
void Table::SetHideDeleted(bool hide) { d->hideDeleted = hide; }

int Table::FieldCount() const { return int(d->shape->fields.size()); }

const FieldDef& Table::Field(int index) const
{
    // Fail is [[noreturn]], so an out-of-range index never reaches the vector access below.
    if (index < 0 || index >= FieldCount())
        d->Fail(Kind::Usage, QStringLiteral("no field %1").arg(index));
    return d->shape->fields[size_t(index)];
}

namespace {
char32_t Unit(QChar c) { return c.unicode(); }
// Bytes pass through unsigned char, so values above 127 are not sign-extended.
char32_t Unit(char c) { return static_cast<unsigned char>(c); }
char32_t AsciiUpper(char32_t c) { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; }
} // namespace

int Table::FieldIndex(QAnyStringView name) const
{
    const auto& fields = d->shape->fields;
    return name.visit([&](auto view) {
        for (size_t i = 0; i < fields.size(); ++i) {
            const QString& f = fields[i].name; // stored upper case
            // The lengths must match first, then each unit of the name is folded to upper case and
            // compared. For example, "flag" and "Flag" both give FLAG's index.
            if (f.size() != qsizetype(view.size()))
                continue;
            qsizetype k = 0;
            while (k < f.size() && AsciiUpper(Unit(view[k])) == f[k].unicode())
                ++k;
            if (k == f.size())
                return int(i);
        }
        // When two fields share a name, the lower index is returned.
        return -1;
    });
}

int Table::CodePage() const { return d->shape->codePage; }
QDate Table::LastUpdate() const { return d->lastUpdate; }

namespace {
bool Visible(Table& t, const Table::Impl& d)
{
    // The deleted test comes first, so the filter is never called on a hidden row. The filter sees
    // the candidate already loaded as the current row.
    if (d.hideDeleted && d.buf[0] == '*')
        return false;
    return !d.filter || d.filter(t);
}

// The rows one forward move reads. A shared table reads the first row alone, as most moves stop there; past
// a hidden row it reads on in blocks that double up to kScanChunk, so a run of deleted rows costs a few reads
// instead of one a row. The block is read within the move and dropped with it: the next move reads afresh.
class ForwardRows {
public:
    explicit ForwardRows(Table::Impl& d) : d_(d) {}

    void Load(uint32_t n)
    {
        // An exclusive table always reads through Impl::Load, whose cache already reads ahead. A
        // shared move reads its first row alone and switches to blocks only from its second row.
        if (!d_.Shared() || (rows_ == 0 && !readOne_)) {
            readOne_ = true;
            d_.Load(n);
            return;
        }
        if (n < first_ || n >= first_ + rows_)
            ReadBlock(n);
        const uint32_t rl = d_.shape->recordLength;
        // The row is copied into the current buffer, which is what Visible and the callers read.
        std::memcpy(d_.buf.data(), block_.data() + size_t(n - first_) * rl, rl);
        d_.recno = n;
        d_.eof = false;
    }

private:
    void ReadBlock(uint32_t n)
    {
        const uint32_t rl = d_.shape->recordLength;
        const uint32_t most = std::max<uint32_t>(1, uint32_t(kScanChunk / rl));
        // Block sizes double from 16 rows (32, 64 and so on) up to most. With a 100-byte record,
        // most is 10485.
        want_ = std::min(most, want_ * 2);
        // Rows past the known count are not read here. Skip re-reads the count before it goes past
        // it.
        const uint32_t count = std::min(want_, d_.count - n + 1);
        block_.resize(size_t(count) * rl);
        rows_ = 0;
        const ssize_t got = d_.io->PRead(d_.fd, block_.data(), block_.size(), d_.RecordOffset(n));
        if (got < 0)
            d_.FailErrno("cannot read", errno);
        const uint32_t whole = uint32_t(size_t(got) / rl); // rows past a cut are met, and named, one by one
        // Not even one whole row at n means the file is cut there.
        if (whole == 0)
            d_.FailTruncated(n);
        first_ = n;
        rows_ = whole;
    }

    Table::Impl& d_;
    std::vector<char> block_;
    uint32_t first_ = 0;
    uint32_t rows_ = 0;
    uint32_t want_ = 8;
    bool readOne_ = false;
};
} // namespace

void Table::GoTop()
{
    // Pending changes of the row being left are written before the buffer is reused.
    d->FlushRow();
    d->RefreshCount();
    d->bof = false;
    ForwardRows rows(*d);
    for (uint32_t n = 1; n <= d->count; ++n) {
        rows.Load(n);
        if (Visible(*this, *d))
            return;
    }
    // With no visible row, the table is at Eof with RecNo() equal to count + 1, and Bof is set as
    // well.
    d->SetEof();
    d->bof = true;
}

void Table::GoBottom()
{
    d->FlushRow();
    d->RefreshCount();
    d->bof = false;
    // Backward moves load row by row, because ForwardRows only reads ahead.
    for (uint32_t n = d->count; n >= 1; --n) {
        d->Load(n);
        if (Visible(*this, *d))
            return;
    }
    d->SetEof();
    d->bof = true;
}

void Table::Skip(int count)
{
    d->FlushRow();
    d->bof = false;
    // Skip(0) reloads the current row from the file, or from the exclusive cache, after its
    // changes were flushed.
    if (count == 0) {
        if (!d->eof)
            d->Load(d->recno);
        return;
    }
    ForwardRows rows(*d);
    for (; count > 0; --count) {
        if (d->eof)
            return;
        uint32_t n = d->recno + 1;
        for (;; ++n) {
            // Going past the known count re-reads it once, so a row appended by another program is
            // reached before Eof.
            if (n > d->count) {
                d->RefreshCount();
                if (n > d->count) {
                    d->SetEof();
                    return;
                }
            }
            rows.Load(n);
            if (Visible(*this, *d))
                break;
        }
    }
    for (; count < 0; ++count) {
        // From Eof, a backward move starts at the last physical row. For example, Skip(-1) at Eof
        // of 10 rows tries row 10 first.
        uint32_t n = d->eof ? d->count : d->recno - 1;
        for (;; --n) {
            // Moving back past the first visible row lands on it through GoTop and sets Bof. For
            // example, Skip(-1) on the first visible row leaves that row current with Bof() true.
            if (n < 1) {
                GoTop();
                d->bof = true;
                return;
            }
            d->Load(n);
            if (Visible(*this, *d))
                break;
        }
    }
}

void Table::GoTo(uint32_t recno)
{
    d->FlushRow();
    d->bof = false;
    if (recno > d->count)
        d->RefreshCount();
    // Row 0 or any row beyond the count gives Eof. Hidden rows load like any other, since GoTo is
    // physical.
    if (recno >= 1 && recno <= d->count)
        d->Load(recno);
    else
        d->SetEof();
}

bool Table::Eof() const { return d->eof; }
bool Table::Bof() const { return d->bof; }
uint32_t Table::RecNo() const { return d->recno; }

uint32_t Table::RecCount() const
{
    // RefreshCount does nothing on an exclusive table, whose count is kept in memory.
    d->RefreshCount();
    return d->count;
}

// At Eof the buffer holds the blank row, but the eof test keeps Deleted false.
bool Table::Deleted() const { return !d->eof && d->buf[0] == '*'; }

bool Table::Locate(const Condition& condition)
{
    // Cleared first, so a failed Locate leaves Found() false even after an earlier success.
    d->found = false;
    for (GoTop(); !Eof(); Skip())
        if (condition(*this)) {
            d->found = true;
            break;
        }
    return d->found;
}

bool Table::Found() const { return d->found; }

void Table::Eval(const std::function<void(Table&)>& action)
{
    for (GoTop(); !Eof(); Skip())
        action(*this);
}

void Table::SetFilter(Condition condition) { d->filter = std::move(condition); }
void Table::ClearFilter() { d->filter = nullptr; }

QVariant Table::Get(int field) const
{
    if (field < 0 || field >= FieldCount())
        d->Fail(Kind::Usage, QStringLiteral("no field %1").arg(field));
    if (d->shape->fields[size_t(field)].type == 'L') // read straight, as passes over every row do
        return LogicalTrue(d->buf[qsizetype(d->shape->offsets[size_t(field)])]);
    const Impl* m = d.get();
    return DecodeField(*d->shape, field, d->buf.constData(), [m](uint32_t b) { return m->ReadMemo(b); });
}

QVariant Table::Get(QAnyStringView field) const
{
    const int i = FieldIndex(field);
    if (i < 0)
        d->Fail(Kind::Usage, QStringLiteral("no field %1").arg(field.toString()));
    return Get(i);
}

QString Table::Text(QAnyStringView field) const { return Get(field).toString(); }
double Table::Number(QAnyStringView field) const { return Get(field).toDouble(); }
bool Table::Logical(QAnyStringView field) const
{
    // A logical field is read straight from its byte. Other types, and unknown names, go through
    // Get.
    const int i = FieldIndex(field);
    if (i >= 0 && d->shape->fields[size_t(i)].type == 'L')
        return LogicalTrue(d->buf[qsizetype(d->shape->offsets[size_t(i)])]);
    return Get(field).toBool();
}
QDate Table::Date(QAnyStringView field) const { return Get(field).toDate(); }

void Table::Put(int field, const QVariant& value)
{
    const FieldDef& f = Field(field);
    // The checks come before any change, so a refused write leaves the row as it was.
    d->RequireLock("write");
    d->RequireWritable();
    // KeepOriginal saves the row only before its first change, so the index can drop the keys the
    // row had when read.
    d->KeepOriginal();
    const TableShape& s = *d->shape;
    char* rec = d->buf.data();
    if (f.type == 'M') {
        const QByteArray bytes = EncodeText(s.codePage, value.toString());
        const uint32_t old = MemoBlock(s, field, rec);
        uint32_t block = 0;
        try {
            // An empty memo skips the whole-table check, which otherwise runs once per open.
            if (!bytes.isEmpty())
                d->CheckMemoRows();
            // Write is given the old block, and the block it returns is stored in the row.
            block = d->memo->Write(old, bytes);
        } catch (...) {
            d->DropRowChanges(); // a row is never written pointing at a memo that failed
            throw;
        }
        if (block != old) {
            SetMemoBlock(s, field, rec, block);
            d->dirty = true;
        }
        // modified asks for a header rewrite even when the row's block number did not change.
        d->modified = true;
        return;
    }
    if (f.type == 'L' && value.typeId() == QMetaType::Bool) { // written straight, as passes over every row do
        const char mark = value.toBool() ? 'T' : 'F';
        if (rec[s.offsets[size_t(field)]] != mark) {
            rec[s.offsets[size_t(field)]] = mark;
            d->dirty = true;
        }
        return;
    }
    // Holds the field's old bytes, so writing the same value leaves the row clean and unwritten.
    char before[256];
    std::memcpy(before, rec + s.offsets[size_t(field)], size_t(f.length));
    EncodeField(s, field, rec, value);
    if (std::memcmp(before, rec + s.offsets[size_t(field)], size_t(f.length)) != 0)
        d->dirty = true;
}

void Table::Put(QAnyStringView field, const QVariant& value)
{
    const int i = FieldIndex(field);
    if (i < 0)
        d->Fail(Kind::Usage, QStringLiteral("no field %1").arg(field.toString()));
    Put(i, value);
}

bool Table::Append()
{
    d->RequireWritable();
    // Flushing writes any previous pending append, which releases its append lock before it is
    // taken again.
    d->FlushRow();
    d->bof = false;
    // Cleared at the start, so only a refusal below leaves the flag set.
    d->SetNetErr(false);
    if (d->Shared()) {
        const int err = locks::LockWithRetry(*d->io, d->fd, locks::kHeaderByte);
        if (err != 0 && !IsBusy(err))
            d->FailErrno("cannot lock", err);
        if (err != 0) {
            d->SetNetErr(true);
            return false;
        }
        d->headerLocked = true;
        try {
            // Other row locks are released before the count is re-read, so the new row's number is
            // decided under the append lock.
            d->ReleaseRowLocks();
            d->RefreshCount();
            // The new row's lock is not waited for. Any refusal throws, and the catch releases the
            // append lock.
            if (d->io->SetLock(d->fd, F_WRLCK, locks::RecordByte(d->count + 1), 1, false) != 0)
                d->FailErrno("cannot lock the new row", errno);
            d->locks.insert(d->count + 1);
        } catch (...) {
            d->UnlockHeader();
            throw;
        }
    }
    try {
        // Refuses to write over a whole row that the count leaves out.
        if (d->HoldsUncountedRow(d->count))
            d->FailUncounted(d->count); // the new row would go over the last one
        d->RepairLastFlag();
    } catch (...) {
        d->appending = d->count + 1; // forgotten at once, locks included
        d->DropAppended();
        throw;
    }
    // The new row exists only in memory. Count and appending both name it, so RefreshCount keeps
    // it counted until WriteAppended writes it.
    d->count += 1;
    d->appending = d->count;
    d->recno = d->count;
    d->eof = false;
    d->buf = d->blank;
    d->dirty = true;
    return true;
}

bool Table::Lock()
{
    if (d->eof)
        return false;
    if (!d->Shared())
        return true;
    // If the lock is already held, the other locks are released without re-reading the row, so its
    // pending changes stay in the buffer.
    if (d->locks.count(d->recno)) {
        d->ReleaseRowLocks(d->recno);
        return true;
    }
    // The row being left is written while its lock is still held. Then every lock is released
    // before the new one is tried.
    d->FlushRow();
    d->ReleaseRowLocks();
    if (d->io->SetLock(d->fd, F_WRLCK, locks::RecordByte(d->recno), 1, false) != 0) {
        const int err = errno;
        // A busy row returns false at once, but the earlier locks are already released.
        if (IsBusy(err))
            return false;
        d->FailErrno("cannot lock", err);
    }
    d->locks.insert(d->recno);
    d->Load(d->recno); // the row as its last writer left it
    return true;
}

bool Table::GoToLocked(uint32_t recno)
{
    d->FlushRow();
    if (recno > d->count)
        d->RefreshCount();
    // Refused without moving, though the row being left was already flushed.
    if (recno < 1 || recno > d->count)
        return false;
    if (d->Shared() && !d->locks.count(recno)) {
        if (d->io->SetLock(d->fd, F_WRLCK, locks::RecordByte(recno), 1, false) != 0) {
            const int err = errno;
            if (IsBusy(err))
                return false;
            d->FailErrno("cannot lock", err);
        }
        d->locks.insert(recno);
    }
    d->bof = false;
    d->Load(recno); // read once, under the lock
    return true;
}

bool Table::IsLocked(uint32_t recno) const
{
    // On an exclusive table every row counts as locked.
    return !d->Shared() || d->locks.count(recno) > 0;
}

void Table::UnlockAll()
{
    // Changes reach the file before any lock is released.
    d->FlushRow();
    d->ReleaseRowLocks();
}

void Table::Commit()
{
    d->FlushRow();
    // WriteHeader also cuts the tail left by appends, before it writes the date and, when
    // exclusive, the count.
    d->WriteHeader();
    if (d->cdx)
        d->cdx->Flush();
}

void Table::Delete()
{
    d->RequireLock("delete");
    d->RequireWritable();
    d->KeepOriginal();
    // Marking an already deleted row leaves it clean, so nothing is written.
    if (d->buf[0] != '*') {
        d->buf[0] = '*';
        d->dirty = true;
    }
}

void Table::Recall()
{
    d->RequireLock("recall");
    d->RequireWritable();
    d->KeepOriginal();
    if (d->buf[0] != ' ') {
        d->buf[0] = ' ';
        d->dirty = true;
    }
}

Record Table::Read(uint32_t recno) const
{
    d->FlushRow(); // a row appended to an exclusive table is on disk before others are read
    // The count is re-read only when recno lies outside it. For example, asking for row 12 of 10
    // known rows re-reads the header before failing.
    if (recno < 1 || recno > d->count) {
        d->RefreshCount();
        if (recno < 1 || recno > d->count)
            d->Fail(Kind::Usage, QStringLiteral("no row %1 (%2 rows)").arg(recno).arg(d->count));
    }
    Record r;
    r.shape_ = d->shape;
    r.table_ = this;
    r.recno_ = recno;
    r.bytes_.resize(d->shape->recordLength);
    // The current row comes from the buffer, which matches the file after the flush.
    if (recno == d->recno && !d->eof)
        std::memcpy(r.bytes_.data(), d->buf.constData(), d->shape->recordLength);
    else
        d->ReadRecord(recno, r.bytes_.data());
    return r;
}

namespace {

// Puts back the current row a filter was tried on during a scan.
class CurrentRowKept {
public:
    // Copies the buffer now, and the destructor restores it even when the filter or visible
    // throws.
    explicit CurrentRowKept(Table::Impl& d) : d_(d), buf_(d.buf), recno_(d.recno), eof_(d.eof) {}
    ~CurrentRowKept()
    {
        d_.buf = buf_;
        d_.recno = recno_;
        d_.eof = eof_;
    }
    CurrentRowKept(const CurrentRowKept&) = delete;
    CurrentRowKept& operator=(const CurrentRowKept&) = delete;

private:
    Table::Impl& d_;
    QByteArray buf_;
    uint32_t recno_;
    bool eof_;
};

} // namespace

void Table::ScanVisible(uint32_t first, uint32_t last, const std::function<void(uint32_t)>& visible)
{
    ScanRows(first, last, [&visible](uint32_t recno, const char*) { visible(recno); });
}

void Table::ScanVisibleRows(uint32_t first, uint32_t last, const std::function<void(const Record&)>& visible)
{
    // One Record is reused for every row and its bytes are overwritten each time, so keep a copy
    // to use a row after the call.
    Record row;
    row.shape_ = d->shape;
    row.table_ = this;
    row.bytes_.resize(d->shape->recordLength);
    ScanRows(first, last, [&](uint32_t recno, const char* bytes) {
        std::memcpy(row.bytes_.data(), bytes, row.bytes_.size());
        row.recno_ = recno;
        visible(row);
    });
}

void Table::ScanRows(uint32_t first, uint32_t last, const std::function<void(uint32_t, const char*)>& visible)
{
    d->FlushRow(); // the file holds every row as the moves would see it
    if (last > d->count)
        d->RefreshCount();
    first = std::max<uint32_t>(first, 1);
    // Clipped to 1..count. For example, first 0 and last 500 on 300 rows scans rows 1 to 300.
    last = std::min(last, d->count);
    if (first > last)
        return;
    const uint32_t rl = d->shape->recordLength;
    // A 200-byte record reads 5242 rows per block.
    const uint32_t chunkRows = std::max<uint32_t>(1, uint32_t(kScanChunk / rl));
    std::vector<char> rows(size_t(std::min(chunkRows, last - first + 1)) * rl);
    std::optional<CurrentRowKept> kept;
    // The current row is saved only when a filter will overwrite the buffer.
    if (d->filter)
        kept.emplace(*d);
    for (uint32_t n = first; n <= last;) {
        const uint32_t count = std::min(chunkRows, last - n + 1);
        const ssize_t got = d->io->PRead(d->fd, rows.data(), size_t(count) * rl, d->RecordOffset(n));
        if (got < 0)
            d->FailErrno("cannot read", errno);
        const uint32_t whole = uint32_t(size_t(got) / rl); // a cut file still shows the rows before the cut
        for (uint32_t i = 0; i < whole; ++i, ++n) {
            const char* rec = rows.data() + size_t(i) * rl;
            // The continue still advances n along with i.
            if (d->hideDeleted && *rec == '*')
                continue;
            if (d->filter) {
                // The filter sees the scanned row as the current row, just as during a move.
                std::memcpy(d->buf.data(), rec, rl);
                d->recno = n;
                d->eof = false;
                if (!d->filter(*this))
                    continue;
            }
            visible(n, rec);
        }
        // Rows before the cut were already delivered, and n names the first missing row. For
        // example, 3 whole rows of 5 read from row 11 fail at row 14.
        if (whole < count)
            d->FailTruncated(n);
    }
}

} // namespace tables
