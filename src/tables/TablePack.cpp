#include "tables/TableImpl.h"

#include "tables/BackgroundSync.h"

#include "platform/Clock.h"

#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// A pack writes the packed table beside the old one and renames it over, so that a process killed at
// any moment leaves a table that opens whole. With a memo file (T.fpt here, T.dbt alike) or a
// structural index (T.cdx, rebuilt from the packed rows), the files change together:
//   1. T.dbf.pack, T.fpt.pack, T.cdx.pack are written and synced   killed here: the old files are whole
//   2. rename T.dbf.pack -> T.dbf.ready (commit point)     from here on the new files are the table
//   3. rename T.fpt.pack -> T.fpt, T.cdx.pack -> T.cdx
//   4. rename T.dbf.ready -> T.dbf
// Every open first calls RecoverPack. When T.dbf can be held exclusively (the packer is gone), it
// finishes steps 3 and 4 if T.dbf.ready exists, else removes the copies a pack killed before step 2
// left. Between 3 and 4 the old T.dbf must not be used with the new T.fpt, which is why no open skips
// that check, and why a failed step stops the recovery (and the open) before the table is renamed.

namespace tables {
namespace {

constexpr char kPackSuffix[] = ".pack";
constexpr char kReadySuffix[] = ".ready";
// How much more of the packed copy is written each time before it is synced while being written.
constexpr off_t kSyncStep = off_t(32) << 20;

std::string Encoded(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

[[noreturn]] void FailOn(const QString& table, const QString& doing, int err)
{
    throw TableError(TableError::Kind::Io, QStringLiteral("%1: %2: %3").arg(table, doing, ErrnoText(err)));
}

void SyncFolderOf(FileIo& io, const QString& file)
{
    const int fd = io.Open(Encoded(QFileInfo(file).absolutePath()), O_RDONLY | O_DIRECTORY, 0);
    if (fd < 0)
        FailOn(file, QStringLiteral("cannot sync its folder"), errno);
    const int rc = io.Fsync(fd);
    const int err = errno;
    io.Close(fd);
    if (rc != 0)
        FailOn(file, QStringLiteral("cannot sync its folder"), err);
}

void RenameOrFail(FileIo& io, const std::string& from, const std::string& to, const QString& table)
{
    if (io.Rename(from, to) != 0)
        FailOn(table, QStringLiteral("cannot rename %1 to %2").arg(QFile::decodeName(from.c_str()),
                                                                  QFile::decodeName(to.c_str())),
               errno);
}

// A copy that is not there is gone already; any other failure is only worth a warning (it is
// written again by the next pack).
void RemoveLeftover(FileIo& io, const std::string& path)
{
    if (io.Unlink(path) != 0 && errno != ENOENT)
        qWarning("Cannot remove %s: %s", path.c_str(), std::strerror(errno));
}

// The copies a pack makes of the files beside the table: T.fpt.pack, T.dbt.pack and T.cdx.pack
// beside the memo and index files that exist.
std::vector<std::pair<std::string, std::string>> MemoCopies(FileIo& io, const QString& tablePath)
{
    std::vector<std::pair<std::string, std::string>> copies;
    for (MemoKind kind : {MemoKind::Fpt, MemoKind::Dbt}) {
        const QString memo = MemoPathFor(io, tablePath, kind);
        if (!memo.isEmpty())
            copies.emplace_back(Encoded(memo) + kPackSuffix, Encoded(memo));
    }
    const QString index = CdxFile::PathFor(io, tablePath);
    if (!index.isEmpty())
        copies.emplace_back(Encoded(index) + kPackSuffix, Encoded(index));
    return copies;
}

// The descriptor still names the file at path (a pack may have renamed another over it).
bool StillAt(FileIo& io, int fd, const std::string& path)
{
    struct stat byFd {}, byPath {};
    return io.Fstat(fd, &byFd) == 0 && io.Stat(path, &byPath) == 0 && byFd.st_ino == byPath.st_ino &&
           byFd.st_dev == byPath.st_dev;
}

// Memos are copied into a new memo file only when every memo pointer of the table is an M field.
bool MemoCompactable(const TableShape& shape)
{
    for (const FieldDef& f : shape.fields)
        if (f.type == 'G' || f.type == 'P' || f.type == 'W')
            return false;
    return shape.hasMemo;
}

} // namespace

void RecoverPack(FileIo& io, const QString& tablePath)
{
    const std::string table = Encoded(tablePath);
    const std::string ready = table + kReadySuffix;
    const std::string temp = table + kPackSuffix;
    if (!Exists(io, ready) && !Exists(io, temp))
        return;
    const int fd = io.Open(table, O_RDWR, 0);
    if (fd < 0)
        return; // the open that follows reports it
    struct Closer {
        FileIo& io;
        int fd;
        ~Closer() { io.Close(fd); }
    } closer{io, fd};
    if (io.SetLock(fd, F_WRLCK, locks::kShareByte, 1, false) != 0 || !StillAt(io, fd, table))
        return; // a packer or other users hold it: nothing is left over yet
    if (Exists(io, ready)) {
        for (const auto& [copy, memo] : MemoCopies(io, tablePath))
            if (Exists(io, copy))
                RenameOrFail(io, copy, memo, tablePath);
        SyncFolderOf(io, tablePath);
        RenameOrFail(io, ready, table, tablePath);
        SyncFolderOf(io, tablePath);
    } else if (Exists(io, temp)) {
        for (const auto& copy : MemoCopies(io, tablePath))
            RemoveLeftover(io, copy.first);
        RemoveLeftover(io, temp);
    }
}

void Table::Pack(const std::function<void(Table&)>& visit)
{
    if (d->Shared())
        d->Fail(Kind::Usage, QStringLiteral("pack needs the table open exclusively"));
    d->RequireWritable();
    Commit();
    Impl& m = *d;
    const std::string temp = m.path8 + kPackSuffix;
    const bool withMemo = m.memo && MemoCompactable(*m.shape);
    const MemoKind memoKind = MemoKindOf(*m.shape);
    const QString memoPath = withMemo ? MemoPathFor(*m.io, m.path, memoKind) : QString();
    const std::string memo8 = Encoded(memoPath);
    const std::string memoTemp = memo8 + kPackSuffix;
    const std::string index8 = m.cdx ? Encoded(m.cdx->Path()) : std::string();
    const std::string indexTemp = index8 + kPackSuffix;

    if (m.io->Unlink(temp) != 0 && errno != ENOENT)
        m.FailErrno("cannot remove an old packed copy", errno);
    struct stat st {};
    if (m.io->Fstat(m.fd, &st) != 0)
        m.FailErrno("cannot read", errno);
    const int out = m.io->Open(temp, O_RDWR | O_CREAT | O_TRUNC, st.st_mode & 07777);
    if (out < 0)
        m.FailErrno("cannot create the packed copy", errno);
    std::unique_ptr<MemoFile> newMemo;
    bool committed = false; // the packed copy is the table now (or will be, once an open recovers it)
    bool switched = false;  // this object works on the packed copy
    bool indexOpen = !m.cdx; // the index is open on its new file
    try {
        auto write = [&](const char* data, size_t size, off_t at) {
            const ssize_t n = m.io->PWrite(out, data, size, at);
            if (n < 0 || size_t(n) != size)
                m.FailErrno("cannot write the packed copy", n < 0 ? errno : EIO);
        };
        if (m.io->SetLock(out, F_WRLCK, locks::kShareByte, 1, false) != 0)
            m.FailErrno("cannot lock the packed copy", errno);
        if (withMemo) {
            if (m.io->Unlink(memoTemp) != 0 && errno != ENOENT)
                m.FailErrno("cannot remove an old packed copy", errno);
            MemoFile::Create(*m.io, QFile::decodeName(memoTemp.c_str()), memoKind);
            newMemo = std::make_unique<MemoFile>(m.io, QFile::decodeName(memoTemp.c_str()), false, memoKind);
        }
        const uint32_t hl = m.shape->headerLength;
        const uint32_t rl = m.shape->recordLength;
        QByteArray head(int(hl), '\0');
        m.ReadExact(head.data(), hl, 0, 0);
        write(head.constData(), hl, 0);

        const uint32_t chunkRows = std::max<uint32_t>(1, uint32_t(kPackChunk / rl));
        std::vector<char> in(size_t(chunkRows) * rl);
        std::vector<iovec> runs; // the kept rows of a chunk, written from where they were read
        uint32_t keptCount = 0;
        off_t at = hl;
        BackgroundSync early(*m.io, out, kSyncStep); // the disk stores the copy while it is made
        off_t dropFrom = 0;
        for (uint32_t first = 1; first <= m.count; first += chunkRows) {
            const uint32_t rows = std::min(chunkRows, m.count - first + 1);
            m.ReadExact(in.data(), size_t(rows) * rl, m.RecordOffset(first), first);
            runs.clear();
            size_t used = 0;
            for (uint32_t i = 0; i < rows; ++i) {
                char* rec = in.data() + size_t(i) * rl;
                if (*rec == '*')
                    continue;
                if (*rec == kEndMark)
                    *rec = ' '; // the flag an append killed before writing it left
                if (visit) {
                    std::memcpy(m.buf.data(), rec, rl);
                    m.recno = keptCount + uint32_t(used / rl) + 1;
                    m.eof = false;
                    visit(*this);
                    m.dirty = false;
                    std::memcpy(rec, m.buf.constData(), rl);
                }
                for (size_t f = 0; newMemo && f < m.shape->fields.size(); ++f) {
                    if (m.shape->fields[f].type != 'M')
                        continue;
                    const uint32_t block = MemoBlock(*m.shape, int(f), rec);
                    if (block)
                        SetMemoBlock(*m.shape, int(f), rec, newMemo->Write(0, m.memo->Read(block)));
                }
                if (!runs.empty() && static_cast<char*>(runs.back().iov_base) + runs.back().iov_len == rec)
                    runs.back().iov_len += rl;
                else
                    runs.push_back({rec, rl});
                used += rl;
            }
            for (size_t done = 0; done < runs.size();) {
                const int count = int(std::min<size_t>(runs.size() - done, IOV_MAX));
                size_t bytes = 0;
                for (int k = 0; k < count; ++k)
                    bytes += runs[done + size_t(k)].iov_len;
                const ssize_t n = m.io->PWriteV(out, runs.data() + done, count, at);
                if (n < 0 || size_t(n) != bytes)
                    m.FailErrno("cannot write the packed copy", n < 0 ? errno : EIO);
                m.io->StartWriteback(out, at, off_t(bytes)); // overlaps the disk writes with the copy
                at += off_t(bytes);
                done += size_t(count);
            }
            keptCount += uint32_t(used / rl);
            early.Written(at);
            // The old file goes once the copy replaces it: dropping its pages while the disk is busy
            // with the copy spares the close that frees it that work.
            const off_t readEnd = m.RecordOffset(first) + off_t(rows) * rl;
            m.io->DropCache(m.fd, dropFrom, readEnd - dropFrom);
            dropFrom = readEnd & ~off_t(4095); // the page the next range starts in
        }
        const char end = kEndMark;
        write(&end, 1, at);
        const QDate today = platform::Clock::Today();
        const QByteArray dc = DateAndCount(*m.shape, today, keptCount);
        write(dc.constData(), size_t(dc.size()), 1);
        if (newMemo) {
            newMemo->Sync();
            newMemo.reset();
        }
        if (m.cdx)
            m.cdx->WriteRebuilt(QFile::decodeName(indexTemp.c_str()), m.RowsOf(out, keptCount));
        if (const int err = early.Finish())
            m.FailErrno("cannot sync the packed copy", err);
        if (m.io->Fsync(out) != 0)
            m.FailErrno("cannot sync the packed copy", errno);
        if (withMemo || m.cdx) {
            const std::string ready = m.path8 + kReadySuffix;
            RenameOrFail(*m.io, temp, ready, m.path);
            committed = true;
            if (withMemo)
                RenameOrFail(*m.io, memoTemp, memo8, m.path);
            if (m.cdx)
                RenameOrFail(*m.io, indexTemp, index8, m.path);
            RenameOrFail(*m.io, ready, m.path8, m.path);
        } else {
            RenameOrFail(*m.io, temp, m.path8, m.path);
            committed = true;
        }
        m.memo.reset();
        m.io->Close(m.fd);
        m.fd = out;
        switched = true;
        m.count = keptCount;
        m.lastUpdate = today;
        m.cacheRows = 0;
        m.dirty = false;
        if (withMemo)
            m.memo = std::make_unique<MemoFile>(m.io, memoPath, false, memoKind);
        if (m.cdx) {
            m.cdx->Reopen();
            m.cdx->Flush();
        }
        indexOpen = true;
        SyncFolderOf(*m.io, m.path);
    } catch (...) {
        newMemo.reset();
        if (!switched)
            m.io->Close(out);
        if (!committed) {
            if (withMemo)
                RemoveLeftover(*m.io, memoTemp); // before the table's copy, which an open looks for
            if (m.cdx)
                RemoveLeftover(*m.io, indexTemp);
            RemoveLeftover(*m.io, temp);
        } else if (!switched || (withMemo && !m.memo) || !indexOpen) {
            m.CloseFiles(); // the old files are no longer the table; the next open finishes the pack
        }
        m.dirty = false;
        m.cacheRows = 0;
        m.SetEof();
        throw;
    }
    GoTop();
}

} // namespace tables
