#include "tables/TableImpl.h"

#include "platform/Clock.h"

#include <QFileInfo>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// A pack writes the packed table beside the old one and renames it over, so that a process killed at
// any moment leaves a table that opens whole. With a memo file (T.fpt here, T.dbt alike), two files
// change together:
//   1. T.dbf.pack and T.fpt.pack are written and synced   killed here: the old pair is whole
//   2. rename T.dbf.pack -> T.dbf.ready (commit point)     from here on the new pair is the table
//   3. rename T.fpt.pack -> T.fpt
//   4. rename T.dbf.ready -> T.dbf
// Every open first calls RecoverPack: when T.dbf.ready exists and T.dbf can be held exclusively (the
// packer is gone), it finishes steps 3 and 4. Between 3 and 4 the old T.dbf must not be used with the
// new T.fpt, which is why no open skips that check.

namespace tables {
namespace {

constexpr char kPackSuffix[] = ".pack";
constexpr char kReadySuffix[] = ".ready";

bool Exists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

void SyncFolderOf(FileIo& io, const QString& file)
{
    const std::string dir = QFile::encodeName(QFileInfo(file).absolutePath()).toStdString();
    const int fd = io.Open(dir, O_RDONLY | O_DIRECTORY, 0);
    if (fd >= 0) {
        io.Fsync(fd);
        io.Close(fd);
    }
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
    const std::string table = QFile::encodeName(tablePath).toStdString();
    const std::string ready = table + kReadySuffix;
    if (!Exists(ready))
        return;
    const int fd = io.Open(table, O_RDWR, 0);
    if (fd < 0)
        return;
    if (io.SetLock(fd, F_WRLCK, locks::kShareByte, 1, false) == 0 && Exists(ready)) {
        for (MemoKind kind : {MemoKind::Fpt, MemoKind::Dbt}) {
            const QString memo = MemoPathFor(tablePath, kind);
            if (memo.isEmpty())
                continue;
            const std::string memo8 = QFile::encodeName(memo).toStdString();
            if (Exists(memo8 + kPackSuffix))
                io.Rename(memo8 + kPackSuffix, memo8);
        }
        io.Rename(ready, table);
        SyncFolderOf(io, tablePath);
    }
    io.Close(fd);
}

void Table::Pack(const std::function<void(Table&)>& visit)
{
    if (d->Shared())
        d->Fail(Kind::Usage, QStringLiteral("pack needs the table open exclusively"));
    Commit();
    Impl& m = *d;
    const std::string temp = m.path8 + kPackSuffix;
    const bool withMemo = m.memo && MemoCompactable(*m.shape);
    const MemoKind memoKind = MemoKindOf(*m.shape);
    const QString memoPath = withMemo ? MemoPathFor(m.path, memoKind) : QString();
    const std::string memo8 = QFile::encodeName(memoPath).toStdString();
    const std::string memoTemp = memo8 + kPackSuffix;

    m.io->Unlink(temp);
    struct stat st {};
    const mode_t perms = ::fstat(m.fd, &st) == 0 ? (st.st_mode & 07777) : 0666;
    const int out = m.io->Open(temp, O_RDWR | O_CREAT | O_TRUNC, perms);
    if (out < 0)
        m.FailErrno("cannot create the packed copy", errno);
    std::unique_ptr<MemoFile> newMemo;
    bool committed = false;
    try {
        auto write = [&](const char* data, size_t size, off_t at) {
            const ssize_t n = m.io->PWrite(out, data, size, at);
            if (n < 0 || size_t(n) != size)
                m.FailErrno("cannot write the packed copy", n < 0 ? errno : EIO);
        };
        if (m.io->SetLock(out, F_WRLCK, locks::kShareByte, 1, false) != 0)
            m.FailErrno("cannot lock the packed copy", errno);
        if (withMemo) {
            m.io->Unlink(memoTemp);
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
        for (uint32_t first = 1; first <= m.count; first += chunkRows) {
            const uint32_t rows = std::min(chunkRows, m.count - first + 1);
            m.ReadExact(in.data(), size_t(rows) * rl, m.RecordOffset(first), first);
            runs.clear();
            size_t used = 0;
            for (uint32_t i = 0; i < rows; ++i) {
                char* rec = in.data() + size_t(i) * rl;
                if (*rec == '*')
                    continue;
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
        if (m.io->Fsync(out) != 0)
            m.FailErrno("cannot sync the packed copy", errno);
        if (withMemo) {
            const std::string ready = m.path8 + kReadySuffix;
            if (m.io->Rename(temp, ready) != 0)
                m.FailErrno("cannot commit the packed copy", errno);
            committed = true;
            if (m.io->Rename(memoTemp, memo8) != 0)
                m.FailErrno("cannot replace the memo file by its packed copy", errno);
            if (m.io->Rename(ready, m.path8) != 0)
                m.FailErrno("cannot replace the table by its packed copy", errno);
        } else {
            if (m.io->Rename(temp, m.path8) != 0)
                m.FailErrno("cannot replace the table by its packed copy", errno);
            committed = true;
        }
        SyncFolderOf(*m.io, m.path);
        m.io->Close(m.fd);
        m.fd = out;
        m.count = keptCount;
        m.lastUpdate = today;
        m.cacheRows = 0;
        m.dirty = false;
        if (withMemo)
            m.memo = std::make_unique<MemoFile>(m.io, memoPath, false, memoKind);
    } catch (...) {
        newMemo.reset();
        m.io->Close(out);
        if (!committed) {
            m.io->Unlink(temp);
            if (withMemo)
                m.io->Unlink(memoTemp);
        }
        m.dirty = false;
        m.cacheRows = 0;
        m.SetEof();
        throw;
    }
    GoTop();
}

} // namespace tables
