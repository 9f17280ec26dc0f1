#pragma once
// Pages of a compound index file (.cdx), internal to the engine: 512-byte compact leaf and interior
// nodes of a tag's B-tree, and the key encodings.
//
// Leaf: attributes, count, left and right sibling, free bytes, then masks and bit widths; entries of
// bytesPerEntry bytes grow up from offset 24 (record number in the low bits, then the count of bytes
// shared with the previous key, then the count of trailing filler bytes dropped), key bytes grow down
// from offset 511. Interior: attributes, count, siblings, then entries of the full key, the record
// number and the child page (both big-endian). Every interior entry holds the last key of its child.
#include "tables/IndexExpression.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace tables::cdx {

inline constexpr uint32_t kPageSize = 512;
inline constexpr uint32_t kHeaderSize = 1024;
inline constexpr uint32_t kNone = 0xFFFFFFFF;
inline constexpr uint16_t kRootBit = 0x01;
inline constexpr uint16_t kLeafBit = 0x02;
inline constexpr uint32_t kLeafHead = 24;
inline constexpr uint32_t kLeafArea = kPageSize - kLeafHead;    // 488
inline constexpr uint32_t kInteriorHead = 12;
inline constexpr uint32_t kInteriorArea = kPageSize - kInteriorHead; // 500
inline constexpr int kMaxKeyLength = 240;

// A damaged page or header; the index file turns it into TableError(Damaged) naming the file.
struct Damage : std::runtime_error {
    explicit Damage(const QString& what) : std::runtime_error(what.toStdString()), text(what) {}
    QString text;
};

struct Entry {
    QByteArray key;
    uint32_t recno = 0;
    uint32_t child = 0; // interior entries only
};

struct Node {
    uint32_t offset = 0;
    uint16_t attributes = 0;
    uint32_t left = kNone;
    uint32_t right = kNone;
    std::vector<Entry> entries;

    bool Leaf() const { return attributes & kLeafBit; }
    bool Root() const { return attributes & kRootBit; }
};

struct KeyFormat {
    int length = 0;
    char filler = ' '; // dropped trailing bytes: blanks for character keys, zeros for binary ones
};

// (key, record number) order, keys compared byte by byte.
int Compare(const QByteArray& key, uint32_t recno, const Entry& e);

Node DecodePage(const char* page, uint32_t offset, const KeyFormat& format);
QByteArray EncodePage(const Node& node, const KeyFormat& format); // the node must fit (LeafFits)

int InteriorCapacity(int keyLength);
// Whether entries [begin, end) fit one leaf.
bool LeafFits(const std::vector<Entry>& entries, size_t begin, size_t end, const KeyFormat& format);

// Grows a leaf entry by entry, telling when the next one would not fit.
class LeafSizer {
public:
    explicit LeafSizer(const KeyFormat& format) : format_(format) {}
    bool Fits(const Entry& next, const Entry* previous) const;
    void Add(const Entry& next, const Entry* previous);
    void Reset() { count_ = 0, stored_ = 0, maxRecno_ = 0; }
    size_t Count() const { return count_; }

private:
    uint32_t SizeWith(const Entry& next, const Entry* previous) const;
    KeyFormat format_;
    size_t count_ = 0;
    uint32_t stored_ = 0;
    uint32_t maxRecno_ = 0;
};

// The key bytes of a value: character values padded with blanks or cut to the key length; numbers
// and dates (Julian day) as big-endian doubles with the sign bit flipped (all bits when negative);
// logicals 'T' or 'F'.
QByteArray EncodeKey(const ExprValue& value, int keyLength);
char FillerFor(ExprValue::Type type);
int KeyLengthFor(ExprValue::Type type); // 0 for character (the tag's own length)

} // namespace tables::cdx
