#pragma once
// Compound index files (.cdx) for the tests, written and read from the format's description alone
// (512-byte pages, compact leaves with bit-packed entries, big-endian interior entries, the tag
// directory as the compound header's own tree), sharing no code with the engine's index writer.
#include <QByteArray>
#include <QDate>
#include <QString>
#include <cstdint>
#include <vector>

namespace testkit::cdxfile {

struct Key {
    QByteArray bytes;
    uint32_t recno = 0;
    bool operator<(const Key& o) const { return bytes != o.bytes ? bytes < o.bytes : recno < o.recno; }
    bool operator==(const Key& o) const { return bytes == o.bytes && recno == o.recno; }
};

struct TagSpec {
    QByteArray name;      // stored upper case, up to 10 characters
    QByteArray keyText;   // key expression as stored
    QByteArray forText;   // FOR expression, empty for none
    int keyLength = 0;
    bool character = true; // trailing filler blank, else zero
    uint8_t options = 0x60;
    uint16_t descending = 0;
    std::vector<Key> keys; // any order
};

// Key encodings: blank-padded text; double big-endian with the sign bit flipped (all bits when
// negative); a date as its Julian day number.
QByteArray TextKey(const QByteArray& text, int length);
QByteArray NumberKey(double value);
QByteArray DateKey(const QDate& date);

struct Layout {
    int leafKeys = 0;     // at most this many keys per leaf (0: as many as fit)
    int interiorKeys = 0; // at most this many entries per interior page (0: as many as fit)
};

// A whole .cdx file: compound header at 0, the tag directory at 1024, then each tag's header and tree.
QByteArray Make(const std::vector<TagSpec>& tags, const Layout& layout = {});
// Header offset of a tag (from the tag directory), 0 when absent.
uint32_t HeaderOffset(const QByteArray& file, const QByteArray& name);

struct WalkedTag {
    QByteArray name, keyText, forText;
    int keyLength = 0;
    uint8_t options = 0;
    std::vector<Key> keys; // in tree order
};

// Reads every tag by walking its B-tree and checks it as it goes: pages inside the file and on the
// 512-byte grid, none reached twice, leaves all at one depth, keys in (key, record) order, every
// interior entry equal to the last key of its child, sibling links on every level, the leaf's free
// byte count and masks. The first fault found goes to *error (the tags read so far are returned).
// Tags named in binaryTags have zero filler (numeric, date keys), the others blank filler.
std::vector<WalkedTag> Walk(const QByteArray& file, const std::vector<QByteArray>& binaryTags, QString* error);

// Leaf entry fields of a page (for the checks against the format description's examples).
struct LeafBits {
    int recBits = 0, dupBits = 0, trailBits = 0, bytes = 0, free = 0;
};
LeafBits LeafBitsAt(const QByteArray& file, uint32_t page);

} // namespace testkit::cdxfile
