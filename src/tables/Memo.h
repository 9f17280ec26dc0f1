#pragma once
// The .fpt memo file of a table (internal to the engine). Block b starts at b * blockSize; each memo
// has an 8-byte big-endian head (type 1 = text, data length) and may span blocks. The file head holds
// the next free block and the block size, both big-endian.
#include "tables/FileIo.h"

#include <QByteArray>
#include <QString>
#include <memory>

namespace tables {

class MemoFile {
public:
    static constexpr uint32_t kBlockSize = 64;
    static constexpr uint32_t kHeadSize = 512;

    // Opens with the same mode as its table; throws TableError naming the file.
    MemoFile(std::shared_ptr<FileIo> io, const QString& path, bool shared);
    ~MemoFile();
    MemoFile(const MemoFile&) = delete;
    MemoFile& operator=(const MemoFile&) = delete;

    static void Create(FileIo& io, const QString& path);

    QByteArray Read(uint32_t block) const;
    // Stores data, in place when it fits the blocks of `oldBlock`, else at the next free block.
    // Returns the block to point at (0 for empty data).
    uint32_t Write(uint32_t oldBlock, const QByteArray& data);
    void Sync();

private:
    uint32_t BlocksFor(uint32_t length) const { return (8 + length + blockSize_ - 1) / blockSize_; }
    void ReadExact(void* buffer, size_t size, off_t offset) const;
    void WriteExact(const void* buffer, size_t size, off_t offset);
    [[noreturn]] void Fail(const QString& what) const;

    std::shared_ptr<FileIo> io_;
    QString path_;
    bool shared_;
    int fd_ = -1;
    uint32_t blockSize_ = kBlockSize;
};

} // namespace tables
