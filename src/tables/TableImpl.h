#pragma once
// Inside of the table engine: the state of one open table (internal to the engine).
#include "platform/Clock.h"
#include "tables/Cdx.h"
#include "tables/Dbf.h"
#include "tables/Locks.h"
#include "tables/Memo.h"
#include "tables/Table.h"
#include "tables/TextCodec.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <set>
#include <string>
#include <fcntl.h>

namespace tables {

using Kind = TableError::Kind;

inline constexpr uint32_t kCacheBytes = 256 * 1024; // read-ahead of an exclusive table
inline constexpr size_t kPackChunk = 1 << 20;
inline constexpr size_t kScanChunk = 1 << 20; // rows read at once by ScanVisible
inline constexpr char kEndMark = 0x1A;
inline constexpr char kDeletedFlag = '*';

bool IsBusy(int err);
bool Exists(FileIo& io, const std::string& path);
// The existing path whose components match path's without regard to case; empty when none. Throws
// TableError when a folder on the way cannot be read.
QString ResolveCaseless(FileIo& io, const QString& path);
// The memo file beside a table (.fpt, or .dbt for dBASE III), found without regard to case; empty
// when missing.
QString MemoPathFor(FileIo& io, const QString& tablePath, MemoKind kind = MemoKind::Fpt);
inline MemoKind MemoKindOf(const TableShape& shape) { return shape.DBaseMemo() ? MemoKind::Dbt : MemoKind::Fpt; }
// Finishes a pack that committed but was cut short (see TablePack.cpp); called by every open.
void RecoverPack(FileIo& io, const QString& tablePath);

struct Table::Impl {
    std::shared_ptr<FileIo> io;
    QString path;
    std::string path8;
    int fd = -1;
    std::shared_ptr<TableShape> shape;
    OpenMode mode = OpenMode::Shared;
    bool hideDeleted = true;
    uint32_t count = 0;
    QDate lastUpdate;
    QDate dateWritten; // the last-update date this open last wrote to a shared table's header
    uint32_t recno = 1;
    QByteArray buf;
    QByteArray blank;
    bool dirty = false;
    bool eof = true;
    bool bof = false;
    bool found = false;
    bool modified = false;   // something was written: header date (and count of an exclusive table)
    Condition filter;
    std::set<uint32_t> locks; // rows locked through this table (shared only)
    uint32_t appending = 0;   // the row added by Append and not yet written (0: none)
    bool headerLocked = false; // the append lock, held from Append until its row is written
    bool tailLeft = false;     // an append left its pending mark past the end mark (see TrimTail)
    std::shared_ptr<bool> netErr; // the owner's network-error flag, or null
    std::unique_ptr<MemoFile> memo;
    std::unique_ptr<CdxFile> cdx; // the structural index, when the header flags one
    QByteArray original;          // with an index: the current row as it was before its first change
    QByteArray cache;         // rows [cacheFirst, cacheFirst + cacheRows) of an exclusive table
    uint32_t cacheFirst = 0;
    uint32_t cacheRows = 0;
    bool memoRowsChecked = false; // CheckMemoRows found every row's memo whole

    bool Shared() const { return mode == OpenMode::Shared; }
    void SetNetErr(bool refused) const
    {
        if (netErr)
            *netErr = refused;
    }
    off_t RecordOffset(uint32_t n) const
    {
        return off_t(shape->headerLength) + off_t(n - 1) * off_t(shape->recordLength);
    }

    [[noreturn]] void Fail(Kind kind, const QString& what) const
    {
        throw TableError(kind, QStringLiteral("%1: %2").arg(path, what));
    }
    [[noreturn]] void FailErrno(const char* doing, int err) const
    {
        Fail(Kind::Io, QStringLiteral("%1: %2").arg(QLatin1String(doing), ErrnoText(err)));
    }

    void ReadExact(char* out, size_t size, off_t at, uint32_t recnoForMessage) const
    {
        const ssize_t n = io->PRead(fd, out, size, at);
        if (n < 0)
            FailErrno("cannot read", errno);
        if (size_t(n) != size)
            FailTruncated(recnoForMessage);
    }

    [[noreturn]] void FailTruncated(uint32_t recno) const
    {
        Fail(Kind::Damaged, QStringLiteral("table is damaged: record %1 is truncated").arg(recno));
    }

    void WriteExact(const char* data, size_t size, off_t at) const
    {
        const ssize_t n = io->PWrite(fd, data, size, at);
        if (n < 0)
            FailErrno("cannot write", errno);
        if (size_t(n) != size)
            Fail(Kind::Io, QStringLiteral("cannot write: short write"));
    }

    void ReadRecord(uint32_t n, char* out)
    {
        const uint32_t rl = shape->recordLength;
        if (Shared()) {
            ReadExact(out, rl, RecordOffset(n), n);
            return;
        }
        if (n < cacheFirst || n >= cacheFirst + cacheRows) {
            uint32_t rows = std::max<uint32_t>(1, kCacheBytes / rl);
            rows = std::min(rows, count - n + 1);
            cache.resize(int(rows * rl));
            cacheRows = 0;
            ReadExact(cache.data(), size_t(rows) * rl, RecordOffset(n), n);
            cacheFirst = n;
            cacheRows = rows;
        }
        std::memcpy(out, cache.constData() + size_t(n - cacheFirst) * rl, rl);
    }

    void WriteRecord(uint32_t n, const char* data)
    {
        WriteExact(data, shape->recordLength, RecordOffset(n));
        if (n >= cacheFirst && n < cacheFirst + cacheRows)
            std::memcpy(cache.data() + size_t(n - cacheFirst) * shape->recordLength, data, shape->recordLength);
        modified = true;
    }

    void RefreshCount()
    {
        if (!Shared())
            return;
        char b[8] = {};
        ReadExact(b + 4, 4, 4, 0);
        count = std::max(HeaderCount(b), appending);
    }

    void FlushRow()
    {
        if (!appending && !dirty)
            return;
        if (cdx)
            FlushIndexed();
        else
            WriteRow();
    }

    void WriteRow()
    {
        if (appending) {
            WriteAppended();
            return;
        }
        WriteRecord(recno, buf.constData());
        dirty = false;
    }

    // TableIndex.cpp: the index side of the table.
    void OpenIndex();             // opens the structural index when the header flags one
    void FlushIndexed();          // writes the current row and its keys in every tag
    RowSource IndexRows();        // the rows of this table, for the index
    RowSource RowsOf(int file, uint32_t rows); // the rows of a copy of this table (a pack's)
    void KeepOriginal()           // called before every change of the current row
    {
        if (cdx && !dirty && !appending)
            original = buf;
    }
    void RequireWritable() const
    {
        if (cdx)
            cdx->RequireWritable();
    }

    void UnlockHeader()
    {
        if (headerLocked)
            io->SetLock(fd, F_UNLCK, locks::kHeaderByte, 1, false);
        headerLocked = false;
    }

    // Writes the row added by Append in the order Locks.h gives, then lets the append lock go. When
    // only the last write (the row's own flag) fails, the row stays counted and marked deleted.
    void WriteAppended()
    {
        const uint32_t n = appending;
        const QDate today = platform::Clock::Today();
        try {
            // The row goes in behind an end mark, so that a write cut short never leaves part of a
            // row where readers that stop at the end mark would read it; then it is marked deleted
            // and counted, so that no reader sees it live before the count takes it in.
            QByteArray row = buf + PendingTail(n);
            row[0] = kEndMark;
            WriteExact(row.constData(), size_t(row.size()), RecordOffset(n));
            WriteExact(&kDeletedFlag, 1, RecordOffset(n));
            const QByteArray dc = DateAndCount(*shape, today, n);
            WriteExact(dc.constData(), size_t(dc.size()), 1);
        } catch (...) {
            DropAppended(); // the count is as it was: the row is not the table's
            throw;
        }
        appending = 0;
        dirty = false;
        lastUpdate = today;
        tailLeft = true;
        try {
            if (buf[0] != kDeletedFlag)
                WriteExact(buf.constData(), 1, RecordOffset(n));
        } catch (...) {
            buf[0] = kDeletedFlag; // as the file holds it
            UnlockHeader();
            throw;
        }
        UnlockHeader();
    }

    // Cuts the file after the end mark, where the appends of this open left their pending mark (at
    // Commit and Close: one cut for many appends). A shared table does it under the append lock, and
    // not while another program appends (its writer cuts after it).
    void TrimTail()
    {
        if (!tailLeft)
            return;
        if (Shared()) {
            if (io->SetLock(fd, F_WRLCK, locks::kHeaderByte, 1, false) != 0) {
                if (IsBusy(errno))
                    return;
                FailErrno("cannot lock", errno);
            }
            headerLocked = true;
        }
        try {
            RefreshCount();
            const off_t at = RecordOffset(count + 1);
            char end = 0;
            const ssize_t got = io->PRead(fd, &end, 1, at);
            if (got < 0)
                FailErrno("cannot read", errno);
            const off_t size = got == 1 && end == kEndMark ? io->Size(fd) : 0;
            if (size < 0)
                FailErrno("cannot read", errno);
            if (size > at + 1 && io->Ftruncate(fd, at + 1) != 0)
                FailErrno("cannot truncate", errno);
        } catch (...) {
            UnlockHeader();
            throw;
        }
        UnlockHeader();
        tailLeft = false;
    }

    // Forgets the row added by Append without writing it.
    void DropAppended()
    {
        const uint32_t n = appending;
        appending = 0;
        dirty = false;
        count = n - 1;
        if (locks.erase(n))
            io->SetLock(fd, F_UNLCK, locks::RecordByte(n), 1, false);
        UnlockHeader();
        SetEof();
    }

    // Forgets the current row's changes, as when a memo of it could not be written.
    void DropRowChanges()
    {
        if (appending) {
            DropAppended();
            return;
        }
        dirty = false;
        cacheRows = 0;
        if (!eof)
            Load(recno);
    }

    // Earlier versions raised the count before writing the new row's flag: a process killed in between
    // left the end mark there. The row is whole, so the flag is put right.
    void RepairLastFlag()
    {
        if (count == 0)
            return;
        char flag = 0;
        ReadExact(&flag, 1, RecordOffset(count), count);
        if (flag != kEndMark)
            return;
        flag = ' ';
        WriteExact(&flag, 1, RecordOffset(count));
        cacheRows = 0;
    }

    // Whether the file holds a row past the `counted` ones, which the next append would write over:
    // a whole row flagged active or deleted (readers that stop at the end mark show it) that is not
    // the row of an append cut short, which carries PendingTail after it.
    bool HoldsUncountedRow(uint32_t counted) const
    {
        const uint32_t rl = shape->recordLength;
        QByteArray row(qsizetype(rl) + kPendingSize, '\0');
        const ssize_t got = io->PRead(fd, row.data(), size_t(row.size()), RecordOffset(counted + 1));
        if (got < 0)
            FailErrno("cannot read", errno);
        if (got < ssize_t(rl) || (row[0] != ' ' && row[0] != '*'))
            return false;
        return got < row.size() || row.mid(qsizetype(rl)) != PendingTail(counted + 1);
    }

    // At open: refuses a table whose header counts fewer rows than the file holds.
    void RefuseUncountedRows();

    [[noreturn]] void FailUncounted(uint32_t counted) const
    {
        throw TableError(Kind::Damaged, QStringLiteral("Table %1 is damaged: the header counts %2 records, the "
                                                       "file holds more (record %3 follows them)")
                                            .arg(path)
                                            .arg(counted)
                                            .arg(counted + 1));
    }

    void Load(uint32_t n)
    {
        recno = n;
        eof = false;
        ReadRecord(n, buf.data());
    }

    void SetEof()
    {
        recno = count + 1;
        eof = true;
        buf = blank;
    }

    void ReleaseRowLocks(uint32_t keep = 0)
    {
        // The record bytes lie together below the header byte, and this open holds no other lock among
        // them: releasing the span from the first to the last row held releases them all in one call.
        if (keep == 0 && locks.size() > 1) {
            const uint32_t low = *locks.begin();
            const uint32_t high = *locks.rbegin();
            io->SetLock(fd, F_UNLCK, locks::RecordByte(high), off_t(high - low) + 1, false);
            locks.clear();
            return;
        }
        for (auto it = locks.begin(); it != locks.end();) {
            if (*it == keep) {
                ++it;
                continue;
            }
            io->SetLock(fd, F_UNLCK, locks::RecordByte(*it), 1, false);
            it = locks.erase(it);
        }
    }

    // Releases every lock and closes the table and memo files (the table is then closed for good).
    void CloseFiles()
    {
        if (fd < 0)
            return;
        ReleaseRowLocks();
        UnlockHeader();
        appending = 0;
        dirty = false;
        memo.reset();
        cdx.reset();
        io->Close(fd);
        fd = -1;
    }

    void RequireLock(const char* what) const
    {
        if (eof)
            Fail(Kind::Usage, QStringLiteral("%1 past the last row").arg(QLatin1String(what)));
        if (Shared() && !locks.count(recno))
            throw TableError(Kind::LockRequired, QStringLiteral("Lock required"));
    }

    void WriteHeader()
    {
        TrimTail();
        if (!modified)
            return;
        const QDate today = platform::Clock::Today();
        if (Shared()) {
            // Rewritten once a day: writing the same three bytes after every row would cost a write each.
            if (today != dateWritten) {
                const QByteArray date = DateBytes(*shape, today);
                WriteExact(date.constData(), 3, 1);
                dateWritten = today;
            }
        } else {
            const char end = kEndMark;
            WriteExact(&end, 1, RecordOffset(count + 1));
            const QByteArray dc = DateAndCount(*shape, today, count);
            WriteExact(dc.constData(), size_t(dc.size()), 1);
        }
        lastUpdate = today;
        modified = false;
    }

    // Before the first memo written through this table: every row's memo must read and lie apart from
    // the others', or a memo written (at the next free block or in place) could land on another row's.
    // Throws TableError naming the file and the row.
    void CheckMemoRows();

    QString ReadMemo(uint32_t block) const
    {
        if (!memo)
            return {};
        const QByteArray data = memo->Read(block);
        return DecodeText(shape->codePage, data.constData(), int(data.size()));
    }
};

} // namespace tables
