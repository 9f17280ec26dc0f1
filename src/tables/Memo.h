#pragma once
// The memo file of a table (internal to the engine). Block b starts at b * blockSize.
// FoxPro .fpt: each memo has an 8-byte big-endian head (type 1 = text, data length) and may span
// blocks; the file head holds the next free block and the block size, both big-endian.
// dBASE III .dbt: 512-byte blocks, a memo's text ends at 0x1A; the file head holds the next free block
// little-endian. Its memos are always written at the next free block.
#include "tables/FileIo.h"

#include <QByteArray>
#include <QString>
#include <memory>

namespace tables {

enum class MemoKind { Fpt, Dbt };

class MemoFile {
public:
    static constexpr uint32_t kBlockSize = 64;
    static constexpr uint32_t kDbtBlockSize = 512;
    static constexpr uint32_t kHeadSize = 512;

    // Opens with the same mode as its table; throws TableError naming the file.
    MemoFile(std::shared_ptr<FileIo> io, const QString& path, bool shared, MemoKind kind = MemoKind::Fpt);
    ~MemoFile();
    MemoFile(const MemoFile&) = delete;
    MemoFile& operator=(const MemoFile&) = delete;

    static void Create(FileIo& io, const QString& path, MemoKind kind = MemoKind::Fpt);

    QByteArray Read(uint32_t block) const;
    // Stores data, in place when it fits the blocks of `oldBlock`, else at the next free block.
    // Returns the block to point at (0 for empty data).
    uint32_t Write(uint32_t oldBlock, const QByteArray& data);
    void Sync();

private:
    uint32_t BlocksFor(uint32_t length) const { return (8 + length + blockSize_ - 1) / blockSize_; }
    QByteArray ReadDbt(uint32_t block) const;
    uint32_t WriteDbt(const QByteArray& data);
    void ReadExact(void* buffer, size_t size, off_t offset) const;
    void WriteExact(const void* buffer, size_t size, off_t offset);
    [[noreturn]] void Fail(const QString& what) const;

    std::shared_ptr<FileIo> io_;
    QString path_;
    bool shared_;
    MemoKind kind_;
    int fd_ = -1;
    uint32_t blockSize_ = kBlockSize;
};

} // namespace tables
