#pragma once
// The memo file of a table (internal to the engine). Block b starts at b * blockSize.
// FoxPro .fpt: each memo has an 8-byte big-endian head (type 1 = text, data length) and may span
// blocks; the file head holds the next free block and the block size, both big-endian.
// dBASE III .dbt: 512-byte blocks, a memo's text ends at 0x1A; the file head holds the next free block
// little-endian. Its memos are always written at the next free block.
//
// The file is not trusted: every read is bounded by the file and by kMaxMemoBytes, and a write first
// checks the head against the file (a sane block size; next-free past the header, not before the end
// of the file, not far past it), refusing with an error naming the file when it does not hold. The
// table checks every row's memo once before its first memo write (CheckApart): a row pointing past
// the end, or into another memo, would have a memo written over what it reads.
#include "tables/FileIo.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

namespace tables {

enum class MemoKind { Fpt, Dbt };

class MemoFile {
public:
    static constexpr uint32_t kBlockSize = 64;
    static constexpr uint32_t kDbtBlockSize = 512;
    static constexpr uint32_t kHeadSize = 512;
    // Smaller blocks than this are not told from a damaged head (SET BLOCKSIZE writes 33 and up, or
    // multiples of 512; 1-byte blocks are refused).
    static constexpr uint32_t kMinBlockSize = 32;
    static constexpr uint32_t kMaxMemoBytes = 16u << 20;  // the longest memo read or written
    static constexpr int64_t kMaxGap = int64_t(16) << 20; // how far next-free may lie past the file's end

    // Opens with the same mode as its table; throws TableError naming the file.
    MemoFile(std::shared_ptr<FileIo> io, const QString& path, bool shared, MemoKind kind = MemoKind::Fpt);
    ~MemoFile();
    MemoFile(const MemoFile&) = delete;
    MemoFile& operator=(const MemoFile&) = delete;

    static void Create(FileIo& io, const QString& path, MemoKind kind = MemoKind::Fpt);

    QByteArray Read(uint32_t block) const;
    // Checks the memos of rows, given as (block, row), in one pass in block order: each must read whole
    // and lie apart from the others. Throws Damaged naming the file and a row when they do not.
    void CheckApart(std::vector<std::pair<uint32_t, uint32_t>> memos) const;
    // Stores data, in place when it fits the blocks of `oldBlock`, else at the next free block.
    // Returns the block to point at (0 for empty data). Throws TableError naming the file when the
    // file fails its checks or a write fails; the caller then must not point at any block.
    uint32_t Write(uint32_t oldBlock, const QByteArray& data);
    void Sync();

private:
    uint64_t BlocksFor(uint64_t length) const { return (8 + length + blockSize_ - 1) / blockSize_; }
    uint32_t FirstBlock() const { return (kHeadSize + blockSize_ - 1) / blockSize_; }
    off_t FileSize() const;
    // The head's next free block, checked against the file; throws Damaged naming the file.
    uint32_t NextFree() const;
    bool FitsInPlace(uint32_t oldBlock, uint64_t length) const;
    uint32_t Allocate(QByteArray memo);
    QByteArray ReadDbt(uint32_t block) const;
    void ReadExact(void* buffer, size_t size, off_t offset) const;
    void WriteExact(const void* buffer, size_t size, off_t offset);
    [[noreturn]] void Fail(const QString& what) const;
    [[noreturn]] void Damaged(const QString& what) const;

    std::shared_ptr<FileIo> io_;
    QString path_;
    bool shared_;
    MemoKind kind_;
    int fd_ = -1;
    uint32_t blockSize_ = kBlockSize;
};

} // namespace tables
