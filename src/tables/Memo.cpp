/*
 * Reads, checks and writes the memos of one .fpt or .dbt file through FileIo, bounding every read
 * by the file's size and kMaxMemoBytes. The constructor opens the file and reads its block size.
 * Read and CheckApart only read. Write stores a memo either in place, when FitsInPlace accepts the
 * old blocks, or through Allocate, which takes the allocation lock in a shared table, checks
 * next-free with NextFree and raises it before writing the memo there. Every failure leaves
 * through Fail (Io) or Damaged (Damaged); both always throw.
 */
#include "tables/Memo.h"

#include "tables/Locks.h"
#include "tables/TableError.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>

namespace tables {
namespace {

// Big-endian, as in the .fpt file head and memo heads.
uint32_t Be32(const unsigned char* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

void PutBe32(unsigned char* p, uint32_t v)
{
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

// Little-endian, as in the .dbt file head.
uint32_t Le32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void PutLe32(unsigned char* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// Holds the memo allocation byte for the life of the object (shared tables only).
class AllocationLock {
public:
    // With take false (an exclusive table) no lock is tried and Errno() is 0; held_ is set only
    // after a successful lock, so the destructor releases only a lock it took.
    AllocationLock(FileIo& io, int fd, bool take) : io_(io), fd_(fd)
    {
        err_ = take ? locks::LockWithRetry(io_, fd_, locks::kMemoByte) : 0;
        held_ = take && err_ == 0;
    }
    ~AllocationLock()
    {
        if (held_)
            io_.SetLock(fd_, F_UNLCK, locks::kMemoByte, 1, false);
    }
    AllocationLock(const AllocationLock&) = delete;
    AllocationLock& operator=(const AllocationLock&) = delete;
    int Errno() const { return err_; }

private:
    FileIo& io_;
    int fd_;
    bool held_ = false;
    int err_ = 0;
};

} // namespace

MemoFile::MemoFile(std::shared_ptr<FileIo> io, const QString& path, bool shared, MemoKind kind)
    : io_(std::move(io)), path_(path), shared_(shared), kind_(kind)
{
    fd_ = io_->Open(path_.toStdString(), O_RDWR, 0);
    // A missing memo file is reported as Damaged; every other open failure is reported as Io.
    if (fd_ < 0) {
        const int err = errno;
        throw TableError(err == ENOENT ? TableError::Kind::Damaged : TableError::Kind::Io,
                         QStringLiteral("Cannot open memo file %1: %2").arg(path_, ErrnoText(err)));
    }
    // A throwing constructor never runs the destructor, so the descriptor is closed here before
    // rethrowing.
    try {
        unsigned char head[8];
        ReadExact(head, 8, 0);
        // A .dbt always uses 512-byte blocks; a .fpt reads its size from head bytes 6 and 7,
        // big-endian, so bytes 0x00 0x40 give 64.
        blockSize_ = kind_ == MemoKind::Dbt ? kDbtBlockSize : (uint32_t(head[6]) << 8 | head[7]);
        if (blockSize_ < kMinBlockSize)
            Damaged(QStringLiteral("block size %1").arg(blockSize_));
    } catch (...) {
        io_->Close(fd_);
        throw;
    }
}

MemoFile::~MemoFile()
{
    if (fd_ >= 0)
        io_->Close(fd_);
}

void MemoFile::Create(FileIo& io, const QString& path, MemoKind kind)
{
    // O_EXCL makes creation fail when the file already exists.
    const int fd = io.Open(path.toStdString(), O_RDWR | O_CREAT | O_EXCL, 0666);
    if (fd < 0)
        throw TableError(TableError::Kind::Io,
                         QStringLiteral("Cannot create memo file %1: %2").arg(path, ErrnoText(errno)));
    QByteArray head(int(kHeadSize), '\0');
    auto* u = reinterpret_cast<unsigned char*>(head.data());
    if (kind == MemoKind::Dbt) {
        // Block 0 is the 512-byte header, so the first free block is 1.
        u[0] = 1; // next free block, little-endian
    } else {
        // With 64-byte blocks, (512 + 63) / 64 = 8: the first free block lies just past the
        // header.
        PutBe32(u, (kHeadSize + kBlockSize - 1) / kBlockSize);
        u[6] = static_cast<unsigned char>(kBlockSize >> 8);
        u[7] = static_cast<unsigned char>(kBlockSize & 0xFF);
    }
    const bool ok = io.PWrite(fd, head.constData(), size_t(head.size()), 0) == head.size();
    // errno is saved before Close, which may change it.
    const int err = errno;
    io.Close(fd);
    if (!ok)
        throw TableError(TableError::Kind::Io,
                         QStringLiteral("Cannot write memo file %1: %2").arg(path, ErrnoText(err)));
}

void MemoFile::Fail(const QString& what) const
{
    throw TableError(TableError::Kind::Io, QStringLiteral("Memo file %1: %2").arg(path_, what));
}

void MemoFile::Damaged(const QString& what) const
{
    throw TableError(TableError::Kind::Damaged, QStringLiteral("Memo file %1 is damaged: %2").arg(path_, what));
}

void MemoFile::ReadExact(void* buffer, size_t size, off_t offset) const
{
    const ssize_t n = io_->PRead(fd_, buffer, size, offset);
    if (n < 0)
        Fail(ErrnoText(errno));
    // A read that stops short means the file ends before the bytes it should hold; at offset 0
    // that is the file head.
    if (size_t(n) != size)
        Damaged(offset == 0 ? QStringLiteral("short header") : QStringLiteral("a memo runs past the end"));
}

void MemoFile::WriteExact(const void* buffer, size_t size, off_t offset)
{
    const ssize_t n = io_->PWrite(fd_, buffer, size, offset);
    // A partial write is reported as an Io failure like an error.
    if (n < 0 || size_t(n) != size)
        Fail(n < 0 ? ErrnoText(errno) : QStringLiteral("short write"));
}

off_t MemoFile::FileSize() const
{
    const off_t size = io_->Size(fd_);
    if (size < 0)
        Fail(ErrnoText(errno));
    return size;
}

// Example with 64-byte blocks and a 1000-byte file: the file holds (1000 + 63) / 64 = 16 blocks,
// so next must be at least 16 (and at least FirstBlock, 8) and at most 16 + 16 MiB / 64 = 262160.
uint32_t MemoFile::NextFree() const
{
    unsigned char head[4];
    ReadExact(head, 4, 0);
    const uint32_t next = kind_ == MemoKind::Dbt ? Le32(head) : Be32(head);
    const int64_t end = (int64_t(FileSize()) + blockSize_ - 1) / blockSize_; // blocks the file holds
    if (next < FirstBlock())
        Damaged(QStringLiteral("its next free block %1 lies in the header").arg(next));
    if (int64_t(next) < end)
        Damaged(QStringLiteral("its next free block %1 lies before the end of the file (block %2)").arg(next).arg(end));
    if ((int64_t(next) - end) * blockSize_ > kMaxGap)
        Damaged(QStringLiteral("its next free block %1 lies far past the end of the file (block %2)").arg(next).arg(end));
    return next;
}

// Reads 32 blocks at a time up to the file's end or kMaxMemoBytes plus one byte, which leaves room
// for the end mark after a memo of the longest length, and returns the text before the first 0x1A.
QByteArray MemoFile::ReadDbt(uint32_t block) const
{
    const off_t size = FileSize();
    off_t at = off_t(block) * blockSize_;
    if (at >= size)
        Damaged(QStringLiteral("memo at block %1 is past the end").arg(block));
    const off_t limit = std::min<off_t>(size, at + off_t(kMaxMemoBytes) + 1);
    QByteArray data;
    const off_t piece = off_t(blockSize_) * 32; // a long memo in few reads
    QByteArray chunk(int(piece), '\0');
    while (at < limit) {
        const size_t want = size_t(std::min<off_t>(piece, limit - at));
        const ssize_t n = io_->PRead(fd_, chunk.data(), want, at);
        if (n < 0)
            Fail(ErrnoText(errno));
        // The file ended earlier than its size said; this falls through to the missing end mark.
        if (n == 0)
            break;
        const qsizetype end = QByteArrayView(chunk.constData(), n).indexOf('\x1A');
        if (end >= 0)
            return data + chunk.left(end);
        data += chunk.left(int(n));
        at += n;
    }
    Damaged(QStringLiteral("memo at block %1 has no end mark").arg(block));
}

QByteArray MemoFile::Read(uint32_t block) const
{
    // Block 0 means the row has no memo.
    if (block == 0)
        return {};
    if (block < FirstBlock())
        Damaged(QStringLiteral("a memo points at block %1, inside the header").arg(block));
    if (kind_ == MemoKind::Dbt)
        return ReadDbt(block);
    unsigned char head[8];
    const off_t at = off_t(block) * blockSize_;
    ReadExact(head, 8, at);
    const uint32_t length = Be32(head + 4);
    // Example with 64-byte blocks: a memo at block 10 starts at byte 640, so a length of 100 needs
    // a file of at least 748 bytes.
    if (length > kMaxMemoBytes || at + 8 + off_t(length) > FileSize())
        Damaged(QStringLiteral("memo at block %1 runs past the end").arg(block));
    QByteArray data(int(length), '\0');
    // An empty memo needs no read past its head.
    if (length)
        ReadExact(data.data(), length, at + 8);
    return data;
}

namespace {

// Reads a file through a window, for a pass over many of its memos in block order in a few reads.
class Window {
public:
    static constexpr qsizetype kSize = 256 * 1024;
    Window(FileIo& io, int fd) : io_(io), fd_(fd) {}
    // The bytes from `at` to the window's end, at least `least` of them unless the file ends first.
    // Returns -1 with errno set when the file cannot be read.
    qsizetype Load(off_t at, qsizetype least)
    {
        if (at >= start_ && at + least <= start_ + data_.size())
            return data_.size() - qsizetype(at - start_);
        data_.resize(std::max(kSize, least));
        const ssize_t n = io_.PRead(fd_, data_.data(), size_t(data_.size()), at);
        data_.resize(n < 0 ? 0 : qsizetype(n));
        start_ = at;
        return n < 0 ? -1 : qsizetype(n);
    }
    // Valid only for offsets inside the bytes of the last Load.
    const char* At(off_t at) const { return data_.constData() + (at - start_); }

private:
    FileIo& io_;
    int fd_;
    QByteArray data_;
    off_t start_ = 0;
};

} // namespace

// Pairs sort by block, then row; end holds the block just past the previous memo, so any memo
// starting before it overlaps. Every memo covers at least one block, so two rows pointing at the
// same block are always reported.
void MemoFile::CheckApart(std::vector<std::pair<uint32_t, uint32_t>> memos) const
{
    std::sort(memos.begin(), memos.end());
    const off_t size = FileSize();
    Window window(*io_, fd_);
    uint64_t end = 0; // the block past the memo before
    uint32_t endRow = 0;
    for (const auto& [block, row] : memos) {
        const auto damaged = [&, row = row](const QString& what) {
            Damaged(QStringLiteral("the memo of row %1 %2").arg(row).arg(what));
        };
        if (block < FirstBlock())
            damaged(QStringLiteral("points at block %1, inside the header").arg(block));
        if (block < end)
            damaged(QStringLiteral("lies on the memo of row %1").arg(endRow));
        const off_t at = off_t(block) * blockSize_;
        uint64_t length = 0;
        if (kind_ == MemoKind::Fpt) {
            const qsizetype n = window.Load(at, 8);
            if (n < 0)
                Fail(ErrnoText(errno));
            if (n < 8)
                damaged(QStringLiteral("runs past the end"));
            length = Be32(reinterpret_cast<const unsigned char*>(window.At(at)) + 4);
            if (length > kMaxMemoBytes || at + 8 + off_t(length) > size)
                damaged(QStringLiteral("runs past the end"));
            // The 8-byte memo head is counted into the blocks the memo covers.
            length += 8;
        } else {
            // Each pass loads at least one byte at the current scan point and searches what is
            // loaded for 0x1A; the length counts the mark.
            for (;;) { // the text up to its end mark, which takes a byte too
                const qsizetype n = window.Load(at + off_t(length), 1);
                if (n < 0)
                    Fail(ErrnoText(errno));
                const void* mark = n > 0 ? std::memchr(window.At(at + off_t(length)), 0x1A, size_t(n)) : nullptr;
                if (mark) {
                    length += uint64_t(static_cast<const char*>(mark) - window.At(at + off_t(length))) + 1;
                    break;
                }
                length += uint64_t(n);
                // Zero bytes means the file ended without a mark; past kMaxMemoBytes the scan
                // stops rather than read on.
                if (n == 0 || length > kMaxMemoBytes)
                    damaged(QStringLiteral("has no end mark"));
            }
        }
        // Example with 64-byte blocks: a .fpt memo at block 8 with 100 bytes of text covers 108
        // bytes, so end = 8 + 2 = 10.
        end = block + (length + blockSize_ - 1) / blockSize_;
        endRow = row;
    }
}

// A memo is rewritten in place only where the file says a text memo of at least as many blocks is.
bool MemoFile::FitsInPlace(uint32_t oldBlock, uint64_t length) const
{
    // A .dbt memo is never rewritten in place; a block inside the header is never used.
    if (kind_ == MemoKind::Dbt || oldBlock < FirstBlock())
        return false;
    const uint32_t next = NextFree();
    unsigned char head[8];
    // The old block must lie before next-free, have a readable head and be of type 1 (text).
    if (oldBlock >= next || io_->PRead(fd_, head, 8, off_t(oldBlock) * blockSize_) != 8 || Be32(head) != 1)
        return false;
    // Example with 64-byte blocks: an old memo of 100 bytes covers (8 + 100 + 63) / 64 = 2 blocks;
    // new data of 120 bytes also needs 2 and fits, 121 bytes needs 3 and does not.
    const uint64_t oldBlocks = BlocksFor(Be32(head + 4));
    return oldBlock + oldBlocks <= next && BlocksFor(length) <= oldBlocks;
}

// Raises next-free before writing the memo there (see Locks.h), under the allocation lock.
uint32_t MemoFile::Allocate(QByteArray memo)
{
    AllocationLock lock(*io_, fd_, shared_);
    // A lock still busy after every try is InUse; any other lock failure is Io.
    if (lock.Errno() == EAGAIN || lock.Errno() == EACCES)
        throw TableError(TableError::Kind::InUse,
                         QStringLiteral("Memo file %1 is in use: its allocation lock stays refused").arg(path_));
    if (lock.Errno())
        Fail(ErrnoText(lock.Errno()));
    const uint32_t block = NextFree();
    const uint64_t blocks = (uint64_t(memo.size()) + blockSize_ - 1) / blockSize_;
    // The new next-free must still fit the 32-bit block number of the head.
    if (block + blocks > UINT32_MAX)
        Fail(QStringLiteral("the file is full"));
    // Padding to whole blocks makes the file end exactly at the new next-free, so NextFree's check
    // that next-free is not before the end of the file still holds. Example: 108 bytes in 64-byte
    // blocks pad to 128.
    memo.resize(qsizetype(blocks * blockSize_), '\0');
    unsigned char head[4];
    if (kind_ == MemoKind::Dbt)
        PutLe32(head, uint32_t(block + blocks));
    else
        PutBe32(head, uint32_t(block + blocks));
    // The head goes first, so a process killed between the two writes leaves only unused blocks.
    WriteExact(head, 4, 0);
    WriteExact(memo.constData(), size_t(memo.size()), off_t(block) * blockSize_);
    return block;
}

uint32_t MemoFile::Write(uint32_t oldBlock, const QByteArray& data)
{
    // Empty data stores nothing; the row points at block 0.
    if (data.isEmpty())
        return 0;
    if (uint64_t(data.size()) > kMaxMemoBytes)
        throw TableError(TableError::Kind::Usage,
                         QStringLiteral("Memo file %1: a memo of %2 bytes is too long").arg(path_).arg(data.size()));
    // A .dbt memo ends with two 0x1A marks and always goes to the next free block.
    if (kind_ == MemoKind::Dbt)
        return Allocate(data + "\x1A\x1A");
    QByteArray memo(8, '\0');
    auto* u = reinterpret_cast<unsigned char*>(memo.data());
    PutBe32(u, 1);
    PutBe32(u + 4, uint32_t(data.size()));
    memo += data;
    // oldBlock 0 means the row had no memo, so a new block is always allocated.
    if (oldBlock && FitsInPlace(oldBlock, uint64_t(data.size()))) {
        WriteExact(memo.constData(), size_t(memo.size()), off_t(oldBlock) * blockSize_);
        return oldBlock;
    }
    return Allocate(memo);
}

void MemoFile::Sync()
{
    if (io_->Fsync(fd_) != 0)
        Fail(ErrnoText(errno));
}

} // namespace tables
