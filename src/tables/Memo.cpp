#include "tables/Memo.h"

#include "tables/Locks.h"
#include "tables/TableError.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>

namespace tables {
namespace {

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

QString ErrnoText(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// Holds the memo allocation byte for the life of the object (shared tables only).
class AllocationLock {
public:
    AllocationLock(FileIo& io, int fd, bool take) : io_(io), fd_(fd), held_(false)
    {
        if (take)
            held_ = io_.SetLock(fd_, F_WRLCK, locks::kMemoByte, 1, true) == 0;
        failed_ = take && !held_;
        err_ = errno;
    }
    ~AllocationLock()
    {
        if (held_)
            io_.SetLock(fd_, F_UNLCK, locks::kMemoByte, 1, false);
    }
    bool Failed() const { return failed_; }
    int Errno() const { return err_; }

private:
    FileIo& io_;
    int fd_;
    bool held_;
    bool failed_ = false;
    int err_ = 0;
};

} // namespace

MemoFile::MemoFile(std::shared_ptr<FileIo> io, const QString& path, bool shared, MemoKind kind)
    : io_(std::move(io)), path_(path), shared_(shared), kind_(kind)
{
    fd_ = io_->Open(path_.toStdString(), O_RDWR, 0);
    if (fd_ < 0) {
        const int err = errno;
        throw TableError(err == ENOENT ? TableError::Kind::Damaged : TableError::Kind::Io,
                         QStringLiteral("Cannot open memo file %1: %2").arg(path_, ErrnoText(err)));
    }
    unsigned char head[8];
    if (io_->PRead(fd_, head, 8, 0) != 8) {
        io_->Close(fd_);
        throw TableError(TableError::Kind::Damaged, QStringLiteral("Memo file %1 is damaged: short header").arg(path_));
    }
    blockSize_ = kind_ == MemoKind::Dbt ? kDbtBlockSize : (uint32_t(head[6]) << 8 | head[7]);
    if (blockSize_ == 0) {
        io_->Close(fd_);
        throw TableError(TableError::Kind::Damaged, QStringLiteral("Memo file %1 is damaged: block size 0").arg(path_));
    }
}

MemoFile::~MemoFile()
{
    if (fd_ >= 0)
        io_->Close(fd_);
}

void MemoFile::Create(FileIo& io, const QString& path, MemoKind kind)
{
    const int fd = io.Open(path.toStdString(), O_RDWR | O_CREAT | O_EXCL, 0666);
    if (fd < 0)
        throw TableError(TableError::Kind::Io,
                         QStringLiteral("Cannot create memo file %1: %2").arg(path, ErrnoText(errno)));
    QByteArray head(int(kHeadSize), '\0');
    auto* u = reinterpret_cast<unsigned char*>(head.data());
    if (kind == MemoKind::Dbt) {
        u[0] = 1; // next free block, little-endian
    } else {
        PutBe32(u, (kHeadSize + kBlockSize - 1) / kBlockSize);
        u[6] = static_cast<unsigned char>(kBlockSize >> 8);
        u[7] = static_cast<unsigned char>(kBlockSize & 0xFF);
    }
    const bool ok = io.PWrite(fd, head.constData(), size_t(head.size()), 0) == head.size();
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

void MemoFile::ReadExact(void* buffer, size_t size, off_t offset) const
{
    const ssize_t n = io_->PRead(fd_, buffer, size, offset);
    if (n < 0)
        Fail(ErrnoText(errno));
    if (size_t(n) != size)
        throw TableError(TableError::Kind::Damaged,
                         QStringLiteral("Memo file %1 is damaged: a memo runs past the end").arg(path_));
}

void MemoFile::WriteExact(const void* buffer, size_t size, off_t offset)
{
    const ssize_t n = io_->PWrite(fd_, buffer, size, offset);
    if (n < 0 || size_t(n) != size)
        Fail(n < 0 ? ErrnoText(errno) : QStringLiteral("short write"));
}

QByteArray MemoFile::ReadDbt(uint32_t block) const
{
    const off_t size = io_->Size(fd_);
    off_t at = off_t(block) * blockSize_;
    if (at >= size)
        throw TableError(TableError::Kind::Damaged,
                         QStringLiteral("Memo file %1 is damaged: memo at block %2 is past the end").arg(path_).arg(block));
    QByteArray data;
    QByteArray chunk(int(blockSize_), '\0');
    while (at < size) {
        const ssize_t n = io_->PRead(fd_, chunk.data(), blockSize_, at);
        if (n < 0)
            Fail(ErrnoText(errno));
        if (n == 0)
            break;
        const qsizetype end = chunk.left(int(n)).indexOf('\x1A');
        if (end >= 0)
            return data + chunk.left(end);
        data += chunk.left(int(n));
        at += n;
    }
    return data; // no end mark before the end of the file
}

uint32_t MemoFile::WriteDbt(const QByteArray& data)
{
    AllocationLock lock(*io_, fd_, shared_);
    if (lock.Failed())
        Fail(ErrnoText(lock.Errno()));
    unsigned char head[4];
    ReadExact(head, 4, 0);
    const uint32_t block = uint32_t(head[0]) | uint32_t(head[1]) << 8 | uint32_t(head[2]) << 16 | uint32_t(head[3]) << 24;
    QByteArray memo = data + "\x1A\x1A";
    const uint32_t blocks = uint32_t((memo.size() + blockSize_ - 1) / blockSize_);
    memo.resize(int(blocks * blockSize_), '\0');
    WriteExact(memo.constData(), size_t(memo.size()), off_t(block) * blockSize_);
    const uint32_t next = block + blocks;
    for (int i = 0; i < 4; ++i)
        head[i] = static_cast<unsigned char>(next >> (8 * i));
    WriteExact(head, 4, 0);
    return block;
}

QByteArray MemoFile::Read(uint32_t block) const
{
    if (block == 0)
        return {};
    if (kind_ == MemoKind::Dbt)
        return ReadDbt(block);
    unsigned char head[8];
    const off_t at = off_t(block) * blockSize_;
    ReadExact(head, 8, at);
    const uint32_t length = Be32(head + 4);
    const off_t size = io_->Size(fd_);
    if (at + 8 + off_t(length) > size)
        throw TableError(TableError::Kind::Damaged,
                         QStringLiteral("Memo file %1 is damaged: memo at block %2 runs past the end").arg(path_).arg(block));
    QByteArray data(int(length), '\0');
    if (length)
        ReadExact(data.data(), length, at + 8);
    return data;
}

uint32_t MemoFile::Write(uint32_t oldBlock, const QByteArray& data)
{
    if (data.isEmpty())
        return 0;
    if (kind_ == MemoKind::Dbt)
        return WriteDbt(data);
    QByteArray memo(8, '\0');
    auto* u = reinterpret_cast<unsigned char*>(memo.data());
    PutBe32(u, 1);
    PutBe32(u + 4, uint32_t(data.size()));
    memo += data;
    if (oldBlock) {
        unsigned char head[8];
        if (io_->PRead(fd_, head, 8, off_t(oldBlock) * blockSize_) == 8 &&
            BlocksFor(uint32_t(data.size())) <= BlocksFor(Be32(head + 4))) {
            WriteExact(memo.constData(), size_t(memo.size()), off_t(oldBlock) * blockSize_);
            return oldBlock;
        }
    }
    AllocationLock lock(*io_, fd_, shared_);
    if (lock.Failed())
        Fail(ErrnoText(lock.Errno()));
    unsigned char head[4];
    ReadExact(head, 4, 0);
    const uint32_t block = Be32(head);
    const uint32_t blocks = BlocksFor(uint32_t(data.size()));
    memo.resize(int(blocks * blockSize_), '\0');
    WriteExact(memo.constData(), size_t(memo.size()), off_t(block) * blockSize_);
    PutBe32(head, block + blocks);
    WriteExact(head, 4, 0);
    return block;
}

void MemoFile::Sync()
{
    if (io_->Fsync(fd_) != 0)
        Fail(ErrnoText(errno));
}

} // namespace tables
