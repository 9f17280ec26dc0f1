/*
 * Builds and checks index files made of tagged B-trees held in memory. Make lays out a compound
 * header, a one-page directory tree that maps tag names to header offsets, and, for each tag, a
 * header followed by its tree. Leaves store keys with the shared prefix and trailing filler
 * removed, and pack record number and counts into bit fields. Interior pages hold whole keys with
 * big-endian record and child offsets. Walk reads any such file back, checking the structure page
 * by page, and returns each tag's keys. Layout can cap the keys per page so that small test data
 * still forms multi-level trees.
 */
#include "support/CdxFixture.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <set>

namespace testkit::cdxfile {

namespace {

// Every page offset in the file is a multiple of this size.
constexpr int kPage = 512;
// The sibling link of the first or last page of a level.
constexpr uint32_t kNone = 0xFFFFFFFF;

// Counts significant bits, at least 1. For example 0 and 1 give 1, 10 gives 4, and 1000 gives 10.
int BitsToHold(uint64_t v)
{
    int bits = 1;
    while ((v >> bits) != 0)
        ++bits;
    return bits;
}

// Header and leaf fields are little-endian; only interior entries use big-endian.
void Put16(QByteArray& b, int at, uint16_t v) { qToLittleEndian<quint16>(v, b.data() + at); }
void Put32(QByteArray& b, int at, uint32_t v) { qToLittleEndian<quint32>(v, b.data() + at); }
uint16_t Get16(const QByteArray& b, qsizetype at) { return qFromLittleEndian<quint16>(b.constData() + at); }
uint32_t Get32(const QByteArray& b, qsizetype at) { return qFromLittleEndian<quint32>(b.constData() + at); }

// Entry layout of a whole tree: the counts take the bits the key length needs, the record number
// the rest of the smallest whole number of bytes that holds the tree's largest record number.
struct Bits {
    // Widths in bits of the record number, duplicate count and trailing count, and the bytes each
    // leaf entry takes.
    int rec, dup, trail, bytes;
};

// For keyLength 10 and maxRecno 1000, counts is 4 bits each, the entry needs 10 + 8 = 18 bits, so
// bytes is 3. That leaves 24 - 8 = 16 bits for the record number, giving {16, 4, 4, 3}.
Bits BitsFor(int keyLength, uint32_t maxRecno)
{
    const int counts = BitsToHold(uint64_t(keyLength));
    const int bytes = (BitsToHold(maxRecno) + 2 * counts + 7) / 8;
    return {std::min(32, bytes * 8 - 2 * counts), counts, counts, bytes};
}

struct Packed {
    uint32_t dup, trail;
};

// Trailing filler is counted first. The duplicate prefix is then counted only over the bytes
// before it. Key "ABCD  " after "ABXY  " gives trail 2 and dup 2, so only "CD" is stored. A key
// made entirely of filler stores nothing.
Packed PackOf(const QByteArray& key, const QByteArray* previous, char filler)
{
    uint32_t trail = 0;
    while (trail < uint32_t(key.size()) && key[key.size() - 1 - trail] == filler)
        ++trail;
    uint32_t dup = 0;
    if (previous)
        while (dup < uint32_t(key.size()) - trail && key[dup] == (*previous)[dup])
            ++dup;
    return {dup, trail};
}

// Each entry costs its packed bytes plus the key bytes left after compression. The first key of
// the range has no previous key, so its prefix is never shared.
int LeafBytes(const std::vector<Key>& keys, size_t from, size_t to, const Bits& bits, int keyLength, char filler)
{
    int total = 0;
    for (size_t i = from; i < to; ++i) {
        const Packed p = PackOf(keys[i].bytes, i > from ? &keys[i - 1].bytes : nullptr, filler);
        total += bits.bytes + keyLength - int(p.dup + p.trail);
    }
    return total;
}

// Layout: attributes at 0, count at 2, left and right links at 4 and 8, and free bytes at 12. The
// record mask is at 14, the dup and trail masks at 18 and 19, and the three widths and the entry
// size at 20 to 23. Entries grow up from 24 while key bytes grow down from the page end.
QByteArray LeafPage(const std::vector<Key>& keys, size_t from, size_t to, const Bits& bits, int keyLength,
                    char filler, uint16_t attributes, uint32_t left, uint32_t right)
{
    QByteArray page(kPage, '\0');
    Put16(page, 0, attributes);
    Put16(page, 2, uint16_t(to - from));
    Put32(page, 4, left);
    Put32(page, 8, right);
    // A 32-bit shift is undefined, so the full mask is written directly.
    Put32(page, 14, bits.rec >= 32 ? 0xFFFFFFFFu : (1u << bits.rec) - 1);
    page[18] = char((1 << bits.dup) - 1);
    page[19] = char((1 << bits.trail) - 1);
    page[20] = char(bits.rec);
    page[21] = char(bits.dup);
    page[22] = char(bits.trail);
    page[23] = char(bits.bytes);
    int keyEnd = kPage;
    for (size_t i = from; i < to; ++i) {
        const Packed p = PackOf(keys[i].bytes, i > from ? &keys[i - 1].bytes : nullptr, filler);
        const int stored = keyLength - int(p.dup + p.trail);
        keyEnd -= stored;
        std::memcpy(page.data() + keyEnd, keys[i].bytes.constData() + p.dup, size_t(stored));
        // The record number takes the low bits, then the duplicate count, then the trailing count.
        // The value is written low byte first.
        const uint64_t v = keys[i].recno | (uint64_t(p.dup) << bits.rec) | (uint64_t(p.trail) << (bits.rec + bits.dup));
        for (int b = 0; b < bits.bytes; ++b)
            page[24 + int(i - from) * bits.bytes + b] = char((v >> (8 * b)) & 0xFF);
    }
    // 488 is the room left after the 24-byte leaf header. Walker::Leaf recomputes this value and
    // rejects a page where they differ.
    Put16(page, 12, uint16_t(488 - LeafBytes(keys, from, to, bits, keyLength, filler)));
    return page;
}

// Writes a tree of `keys` (sorted) into new pages at the end of `file`; returns its root.
uint32_t WriteTree(QByteArray& file, std::vector<Key> keys, int keyLength, char filler, const Layout& layout)
{
    // The keys arrive by value, so sorting leaves the caller's vector alone. One bit layout, sized
    // by the largest record number, serves every leaf.
    std::sort(keys.begin(), keys.end());
    uint32_t maxRecno = 0;
    for (const Key& k : keys)
        maxRecno = std::max(maxRecno, k.recno);
    const Bits bits = BitsFor(keyLength, maxRecno);
    std::vector<std::pair<size_t, size_t>> leaves;
    size_t from = 0;
    // The do-while makes at least one leaf, so an empty key list still produces an empty root
    // leaf.
    do {
        size_t to = from;
        // Leaves are filled greedily while the next key still fits in 488 bytes and, when
        // layout.leafKeys is not 0, while the count stays below it.
        while (to < keys.size() && (layout.leafKeys == 0 || int(to - from) < layout.leafKeys) &&
               LeafBytes(keys, from, to + 1, bits, keyLength, filler) <= 488)
            ++to;
        leaves.emplace_back(from, to);
        from = to;
    } while (from < keys.size());
    const auto first = uint32_t(file.size());
    std::vector<Key> level; // last key of each page, recno field carrying the page's offset below
    std::vector<uint32_t> pages;
    for (size_t i = 0; i < leaves.size(); ++i) {
        const uint32_t at = first + uint32_t(i) * kPage;
        // Bit 2 marks a leaf and bit 1 the root, as Walker::Node checks, so a single leaf is both.
        const uint16_t attributes = leaves.size() == 1 ? 3 : 2;
        file += LeafPage(keys, leaves[i].first, leaves[i].second, bits, keyLength, filler, attributes,
                         i == 0 ? kNone : at - kPage, i + 1 == leaves.size() ? kNone : at + kPage);
        // Each leaf's last key goes up a level with its page; an empty leaf can only be the lone
        // root, which needs no parent.
        if (leaves[i].second > leaves[i].first)
            level.push_back(keys[leaves[i].second - 1]);
        pages.push_back(at);
    }
    // With keyLength 10 and no override, an interior page holds 500 / 18 = 27 entries, 500 being
    // the page after its 12-byte header.
    const int capacity = layout.interiorKeys ? layout.interiorKeys : 500 / (keyLength + 8);
    while (pages.size() > 1) {
        std::vector<Key> upKeys;
        std::vector<uint32_t> upPages;
        // Pages are grouped in order, for example 60 leaves become 3 parents (27, 27, 6), and
        // those 3 become 1 root. The loop ends when a level has one page.
        const size_t groups = (pages.size() + size_t(capacity) - 1) / size_t(capacity);
        const auto base = uint32_t(file.size());
        for (size_t g = 0; g < groups; ++g) {
            const uint32_t at = base + uint32_t(g) * kPage;
            QByteArray page(kPage, '\0');
            const size_t begin = g * size_t(capacity), end = std::min(pages.size(), begin + size_t(capacity));
            // Only the sole page of the top level gets the root bit; interior pages never carry
            // the leaf bit.
            Put16(page, 0, groups == 1 ? 1 : 0);
            Put16(page, 2, uint16_t(end - begin));
            Put32(page, 4, g == 0 ? kNone : at - kPage);
            Put32(page, 8, g + 1 == groups ? kNone : at + kPage);
            for (size_t i = begin; i < end; ++i) {
                char* e = page.data() + 12 + int(i - begin) * (keyLength + 8);
                std::memcpy(e, level[i].bytes.constData(), size_t(keyLength));
                // Each entry is the child's last key in full, its record number, and the child's
                // offset.
                qToBigEndian<quint32>(level[i].recno, e + keyLength);
                qToBigEndian<quint32>(pages[i], e + keyLength + 4);
            }
            file += page;
            upKeys.push_back(level[end - 1]);
            upPages.push_back(at);
        }
        level = std::move(upKeys);
        pages = std::move(upPages);
    }
    // After the loops one page remains: the root.
    return pages.front();
}

// The root is at 0, the key length at 12 and the options at 14. Offset 502 holds the value taken
// from `descending`. Offsets 504 to 510 hold starts and lengths in a text pool at 512: the key
// text first, then a NUL, then the filter text. For key "NOMBRE" the key is at 0 with length 7 and
// the filter starts at 7.
QByteArray Header(uint32_t root, int keyLength, uint8_t options, uint16_t descending, const QByteArray& keyText,
                  const QByteArray& forText)
{
    QByteArray h(1024, '\0');
    Put32(h, 0, root);
    Put16(h, 12, uint16_t(keyLength));
    h[14] = char(options);
    h[15] = 1;
    Put16(h, 502, descending);
    // Lengths count the terminating NUL; PoolText cuts at the first NUL when reading back.
    Put16(h, 504, uint16_t(keyText.size() + 1));
    Put16(h, 506, uint16_t(forText.size() + 1));
    Put16(h, 508, 0);
    Put16(h, 510, uint16_t(keyText.size() + 1));
    std::memcpy(h.data() + 512, keyText.constData(), size_t(keyText.size()));
    std::memcpy(h.data() + 512 + keyText.size() + 1, forText.constData(), size_t(forText.size()));
    return h;
}

// One walker serves the directory and every tag. seen_ is never cleared, so a page reached from
// two trees is also reported.
class Walker {
public:
    Walker(const QByteArray& file, QString* error) : file_(file), error_(error) {}

    // Only the first error is kept, so the report names the earliest fault. `error_` must not be
    // null.
    bool Fail(const QString& what)
    {
        if (error_->isEmpty())
            *error_ = what;
        return false;
    }

    // Walks the tree at root; false (with the error set) at the first fault.
    bool Tree(uint32_t root, int keyLength, char filler, std::vector<Key>& out)
    {
        keyLength_ = keyLength;
        filler_ = filler;
        levels_.clear();
        siblings_.clear();
        leafDepth_ = -1;
        Key last;
        if (!Node(root, 0, out, &last))
            return false;
        // Keys across all leaves must be strictly ascending, so two equal keys are an error.
        for (size_t i = 1; i < out.size(); ++i)
            if (!(out[i - 1] < out[i]))
                return Fail(QStringLiteral("keys out of order at %1").arg(i));
        // Pages of each depth were collected left to right. Each page's links must name its
        // neighbours at that depth, with kNone at both ends.
        for (const auto& level : levels_)
            for (size_t i = 0; i < level.size(); ++i) {
                const auto [left, right] = siblings_[level[i]];
                if (left != (i == 0 ? kNone : level[i - 1]) || right != (i + 1 == level.size() ? kNone : level[i + 1]))
                    return Fail(QStringLiteral("page %1 has wrong sibling links").arg(level[i]));
            }
        return true;
    }

private:
    bool Node(uint32_t at, int depth, std::vector<Key>& out, Key* last)
    {
        // A page must start on a page boundary, after the 1024-byte compound header, and end
        // within the file.
        if (at % kPage != 0 || at < 1024 || qsizetype(at) + kPage > file_.size())
            return Fail(QStringLiteral("page %1 is not a page of the file").arg(at));
        // A page reached twice means a cycle or a shared child; the depth limit also stops runaway
        // recursion.
        if (!seen_.insert(at).second)
            return Fail(QStringLiteral("page %1 is reached twice").arg(at));
        if (depth > 40)
            return Fail(QStringLiteral("tree too deep"));
        if (levels_.size() <= size_t(depth))
            levels_.resize(size_t(depth) + 1);
        levels_[size_t(depth)].push_back(at);
        const QByteArray page = file_.mid(at, kPage);
        const uint16_t attributes = Get16(page, 0);
        const int count = Get16(page, 2);
        siblings_[at] = {Get32(page, 4), Get32(page, 8)};
        // The root bit must be set on the root and on no other page.
        if (bool(attributes & 1) != (depth == 0))
            return Fail(QStringLiteral("page %1 has a wrong root bit").arg(at));
        // Every leaf must lie at the same depth, which the first leaf reached sets.
        if (attributes & 2) {
            if (leafDepth_ >= 0 && leafDepth_ != depth)
                return Fail(QStringLiteral("leaves at two depths"));
            leafDepth_ = depth;
            return Leaf(page, at, count, depth, out, last);
        }
        if (count == 0)
            return Fail(QStringLiteral("empty interior page %1").arg(at));
        // The same 500-byte bound WriteTree uses for its capacity.
        if (count * (keyLength_ + 8) > 500)
            return Fail(QStringLiteral("interior page %1 overfull").arg(at));
        for (int i = 0; i < count; ++i) {
            const char* e = page.constData() + 12 + i * (keyLength_ + 8);
            const Key entry{QByteArray(e, keyLength_), qFromBigEndian<quint32>(e + keyLength_)};
            Key childLast;
            const size_t before = out.size();
            if (!Node(qFromBigEndian<quint32>(e + keyLength_ + 4), depth + 1, out, &childLast))
                return false;
            if (out.size() == before)
                return Fail(QStringLiteral("empty child under page %1").arg(at));
            // The parent's entry, record number included, must equal the last key found under that
            // child.
            if (!(childLast == entry))
                return Fail(QStringLiteral("interior entry %1 of page %2 is not its child's last key").arg(i).arg(at));
            *last = entry;
        }
        return true;
    }

    bool Leaf(const QByteArray& page, uint32_t at, int count, int depth, std::vector<Key>& out, Key* last)
    {
        // Widths are read from the page itself, so each leaf is decoded with its own layout.
        const int recBits = uchar(page[20]), dupBits = uchar(page[21]), trailBits = uchar(page[22]);
        const int bytes = uchar(page[23]);
        // An entry takes 1 to 8 bytes, and the three fields must fit within them.
        if (bytes < 1 || bytes > 8 || recBits + dupBits + trailBits > bytes * 8)
            return Fail(QStringLiteral("leaf %1 bit widths").arg(at));
        if (Get32(page, 14) != (recBits >= 32 ? 0xFFFFFFFFu : (1u << recBits) - 1) ||
            uchar(page[18]) != (1 << dupBits) - 1 || uchar(page[19]) != (1 << trailBits) - 1)
            return Fail(QStringLiteral("leaf %1 masks disagree with its bit widths").arg(at));
        // An empty leaf is allowed only as the root of an empty tree.
        if (count == 0 && depth != 0)
            return Fail(QStringLiteral("empty leaf %1 below the root").arg(at));
        int keyEnd = kPage, used = 0;
        QByteArray previous;
        for (int i = 0; i < count; ++i) {
            uint64_t v = 0;
            for (int b = 0; b < bytes; ++b)
                v |= uint64_t(uchar(page[24 + i * bytes + b])) << (8 * b);
            const uint32_t recno = uint32_t(v & ((uint64_t(1) << recBits) - 1));
            const int dup = int((v >> recBits) & ((1u << dupBits) - 1));
            const int trail = int((v >> (recBits + dupBits)) & ((1u << trailBits) - 1));
            // Compression may not drop more bytes than the key has, and the first entry has no
            // previous key to share a prefix with.
            if (dup + trail > keyLength_ || (i == 0 && dup != 0))
                return Fail(QStringLiteral("leaf %1 entry %2 counts").arg(at).arg(i));
            const int stored = keyLength_ - dup - trail;
            keyEnd -= stored;
            used += bytes + stored;
            // Key bytes growing down must not reach the entry area growing up from 24.
            if (keyEnd < 24 + count * bytes)
                return Fail(QStringLiteral("leaf %1 keys overrun").arg(at));
            // The key is rebuilt as the previous key's first `dup` bytes, then the stored bytes,
            // then `trail` filler bytes.
            QByteArray key = previous.left(dup) + page.mid(keyEnd, stored) + QByteArray(trail, filler_);
            out.push_back({key, recno});
            previous = key;
        }
        // The stored free count must equal 488 minus the bytes the entries and keys actually use.
        if (Get16(page, 12) != 488 - used)
            return Fail(QStringLiteral("leaf %1 free bytes %2, counted %3").arg(at).arg(Get16(page, 12)).arg(488 - used));
        if (count)
            *last = out.back();
        return true;
    }

    const QByteArray& file_;
    QString* error_;
    int keyLength_ = 0;
    char filler_ = ' ';
    int leafDepth_ = -1;
    std::set<uint32_t> seen_;
    std::vector<std::vector<uint32_t>> levels_;
    std::map<uint32_t, std::pair<uint32_t, uint32_t>> siblings_;
};

// Text at `start` within the pool at 512, cut at the first NUL.
QByteArray PoolText(const QByteArray& h, int start, int length)
{
    QByteArray t = h.mid(512 + start, length);
    const qsizetype nul = t.indexOf('\0');
    return nul < 0 ? t : t.left(nul);
}

} // namespace

// Cuts or pads with blanks to exactly `length`. ("ab", 4) gives "ab  " and ("abcdef", 4) gives
// "abcd".
QByteArray TextKey(const QByteArray& text, int length)
{
    return text.left(length).leftJustified(length, ' ');
}

// Bytewise order of the key follows numeric order. The sign bit is set on non-negatives and every
// bit is inverted on negatives. So -1.0 becomes 0x400F FF..., 0 becomes 0x8000..., and 1.0 becomes
// 0xBFF0 00....
QByteArray NumberKey(double value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, 8);
    // -0.0 compares equal to 0, so both zeros give the same key.
    if (value == 0)
        bits = 0;
    bits = (bits & (uint64_t(1) << 63)) ? ~bits : bits | (uint64_t(1) << 63);
    QByteArray key(8, '\0');
    qToBigEndian<quint64>(bits, key.data());
    return key;
}

QByteArray DateKey(const QDate& date)
{
    // An invalid date gets the key of 0.
    return NumberKey(date.isValid() ? double(date.toJulianDay()) : 0.0);
}

QByteArray Make(const std::vector<TagSpec>& tags, const Layout& layout)
{
    // With one tag and a one-leaf tree, the compound header fills 0 to 1023 and the directory page
    // 1024 to 1535. The tag's header then fills 1536 to 2559 and its leaf 2560 to 3071.
    QByteArray file(1024 + kPage, '\0'); // compound header, then the directory's one page
    std::vector<Key> directory;
    for (const TagSpec& t : tags) {
        const auto at = uint32_t(file.size());
        file += QByteArray(1024, '\0');
        // Character tags pad with blanks, others with NUL. Walk must be told the same through
        // binaryTags.
        const uint32_t root = WriteTree(file, t.keys, t.keyLength, t.character ? ' ' : '\0', layout);
        // Bit 0x08 is added to the options whenever forText is non-empty.
        const uint8_t options = uint8_t(t.options | (t.forText.isEmpty() ? 0 : 0x08));
        // The header is reserved before the tree and filled afterwards, once the root's offset is
        // known.
        file.replace(at, 1024, Header(root, t.keyLength, options, t.descending, t.keyText, t.forText));
        // Directory keys are the upper-cased name fitted to 10 bytes, with the tag header's offset
        // as record number.
        directory.push_back({TextKey(t.name.toUpper(), 10), at});
    }
    std::sort(directory.begin(), directory.end());
    uint32_t maxOffset = 0;
    for (const Key& k : directory)
        maxOffset = std::max(maxOffset, k.recno);
    // The directory is written as a single root leaf into the page reserved at 1024.
    file.replace(1024, kPage, LeafPage(directory, 0, directory.size(), BitsFor(10, maxOffset), 10, ' ', 3, kNone, kNone));
    // The compound header's root is the directory page.
    QByteArray compound = Header(1024, 10, 0xE0, 0, QByteArray(), QByteArray());
    file.replace(0, 1024, compound);
    return file;
}

// Walk errors are ignored here. The stored name is trimmed, the wanted one is upper-cased, and 0
// means not found.
uint32_t HeaderOffset(const QByteArray& file, const QByteArray& name)
{
    QString error;
    std::vector<Key> directory;
    Walker(file, &error).Tree(Get32(file, 0), 10, ' ', directory);
    for (const Key& k : directory)
        if (k.bytes.trimmed() == name.toUpper())
            return k.recno;
    return 0;
}

std::vector<WalkedTag> Walk(const QByteArray& file, const std::vector<QByteArray>& binaryTags, QString* error)
{
    std::vector<WalkedTag> tags;
    error->clear();
    // The file must hold at least the compound header and the directory page, in whole pages.
    if (file.size() < 1536 || file.size() % kPage != 0) {
        *error = QStringLiteral("file size %1").arg(file.size());
        return tags;
    }
    Walker walker(file, error);
    std::vector<Key> directory;
    // The directory's keys must be 10 bytes long.
    if (Get16(file, 12) != 10 || !walker.Tree(Get32(file, 0), 10, ' ', directory))
        return tags;
    for (const Key& d : directory) {
        // Each header must lie wholly within the file, or the walk stops there.
        if (qsizetype(d.recno) + 1024 > file.size()) {
            walker.Fail(QStringLiteral("tag header outside the file"));
            return tags;
        }
        const QByteArray h = file.mid(d.recno, 1024);
        WalkedTag t;
        t.name = d.bytes.trimmed();
        t.keyLength = Get16(h, 12);
        t.options = uchar(h[14]);
        t.keyText = PoolText(h, Get16(h, 508), Get16(h, 510));
        t.forText = PoolText(h, Get16(h, 504), Get16(h, 506));
        // Tags named in binaryTags are decoded with NUL filler, others with blanks.
        const bool binary = std::find(binaryTags.begin(), binaryTags.end(), t.name) != binaryTags.end();
        // On the first faulty tag the tags walked so far are returned, with the error set.
        if (!walker.Tree(Get32(h, 0), t.keyLength, binary ? '\0' : ' ', t.keys))
            return tags;
        tags.push_back(std::move(t));
    }
    return tags;
}

// Reads the leaf fields at `page` without checks: the three widths, the entry size, and the free
// count.
LeafBits LeafBitsAt(const QByteArray& file, uint32_t page)
{
    const QByteArray p = file.mid(page, kPage);
    return {uchar(p[20]), uchar(p[21]), uchar(p[22]), uchar(p[23]), Get16(p, 12)};
}

} // namespace testkit::cdxfile
