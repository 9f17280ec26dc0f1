/*
 * Converts the 512-byte pages of a compound index to Node values and back, and expression values
 * to key bytes. A leaf packs each entry's record number, the count of leading bytes shared with
 * the previous key and the count of trailing filler bytes into a few little-endian bytes, and
 * stores only the key bytes left over, which grow down from the page's end. Decoding checks every
 * width, count and offset against the page and throws Damage when one is wrong. Encoding relies on
 * the node having been sized by LeafFits or LeafSizer, which use the same bit-width rule.
 */
#include "tables/CdxPage.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace tables::cdx {

namespace {

// Bits needed to write value, at least one: 0 takes 1, 1000 takes 10.
uint32_t BitsFor(uint64_t value)
{
    uint32_t bits = 1;
    while (bits < 64 && (value >> bits) != 0)
        ++bits;
    return bits;
}

// Bit widths of a leaf holding record numbers up to maxRecno: the counts take the bits keyLength
// needs; the record number the rest of the smallest whole number of bytes (at most 32 bits).
struct LeafBits {
    uint32_t rec = 0, dup = 0, trail = 0, bytes = 0;
};

// Dup and trail counts share one width, wide enough for the key length itself; the record number
// takes whatever the whole bytes leave. Example: key length 10 and records up to 1000 need 4 + 4 +
// 10 = 18 bits, so 3 bytes, and the record number gets 16 bits.
LeafBits BitsOf(int keyLength, uint32_t maxRecno)
{
    LeafBits b;
    b.dup = b.trail = BitsFor(uint32_t(keyLength));
    const uint32_t total = BitsFor(maxRecno) + b.dup + b.trail;
    b.bytes = (total + 7) / 8;
    b.rec = std::min<uint32_t>(32, b.bytes * 8 - b.dup - b.trail);
    return b;
}

// Filler bytes at the key's end; the leaf drops them and decoding appends them again.
uint32_t Trailing(const QByteArray& key, char filler)
{
    uint32_t n = 0;
    for (qsizetype i = key.size() - 1; i >= 0 && key[i] == filler; --i)
        ++n;
    return n;
}

// Shared bytes stop before the trailing filler, so shared plus trailing never exceeds the key
// length. Example: with length 10, "SMITH     " after "SMALL     " has 5 trailing blanks, shares 2
// bytes and stores only "ITH".
uint32_t Shared(const QByteArray& key, const QByteArray* previous, uint32_t trail)
{
    if (!previous)
        return 0;
    const uint32_t limit = uint32_t(key.size()) - trail;
    uint32_t n = 0;
    while (n < limit && key[n] == (*previous)[n])
        ++n;
    return n;
}

uint64_t Mask(uint32_t bits)
{
    // Shifting by 64 is undefined in C++, so that width is handled on its own.
    return bits >= 64 ? ~uint64_t(0) : (uint64_t(1) << bits) - 1;
}

Node DecodeLeaf(const uchar* p, Node node, const KeyFormat& f)
{
    const uint32_t count = qFromLittleEndian<quint16>(p + 2);
    // The masks and widths are read from the page as written rather than worked out again.
    const uint64_t recMask = qFromLittleEndian<quint32>(p + 14);
    const uint64_t dupMask = p[18], trailMask = p[19];
    const uint32_t recBits = p[20], dupBits = p[21], bytes = p[23];
    // Entries of 1 to 8 bytes fit in v, and the three fields must fit in those bytes.
    if (bytes < 1 || bytes > 8 || recBits + dupBits + p[22] > bytes * 8)
        throw Damage(QStringLiteral("leaf page %1 has bad bit widths").arg(node.offset));
    if (count * bytes > kLeafArea)
        throw Damage(QStringLiteral("leaf page %1 holds too many keys (%2)").arg(node.offset).arg(count));
    const uint32_t keyLength = uint32_t(f.length);
    uint32_t keyAt = kPageSize;
    const uint32_t entriesEnd = kLeafHead + count * bytes;
    node.entries.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint64_t v = 0;
        for (uint32_t b = 0; b < bytes; ++b)
            v |= uint64_t(p[kLeafHead + i * bytes + b]) << (8 * b);
        const uint32_t dup = uint32_t((v >> recBits) & dupMask);
        const uint32_t trail = uint32_t((v >> (recBits + dupBits)) & trailMask);
        // The first key has nothing to share with, and no key may claim more shared and trailing
        // bytes than its length.
        if (dup + trail > keyLength || (i == 0 && dup > 0))
            throw Damage(QStringLiteral("leaf page %1: key %2 does not fit the key length").arg(node.offset).arg(i + 1));
        const uint32_t stored = keyLength - dup - trail;
        // Key bytes run down from offset 512 and must not reach the entries, which run up from
        // offset 24.
        if (keyAt < entriesEnd + stored)
            throw Damage(QStringLiteral("leaf page %1: its keys overrun the page").arg(node.offset));
        keyAt -= stored;
        Entry e;
        e.recno = uint32_t(v & recMask);
        e.key.reserve(int(keyLength));
        if (dup)
            e.key.append(node.entries.back().key.constData(), dup);
        e.key.append(reinterpret_cast<const char*>(p) + keyAt, stored);
        e.key.append(qsizetype(trail), f.filler);
        node.entries.push_back(std::move(e));
    }
    return node;
}

Node DecodeInterior(const uchar* p, Node node, const KeyFormat& f)
{
    const uint32_t count = qFromLittleEndian<quint16>(p + 2);
    // Interior entries are not compressed: each holds the full key, then the record number and the
    // child page, so it takes 8 bytes more than the key.
    const uint32_t size = uint32_t(f.length) + 8;
    if (count * size > kInteriorArea)
        throw Damage(QStringLiteral("interior page %1 holds too many keys (%2)").arg(node.offset).arg(count));
    node.entries.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uchar* e = p + kInteriorHead + i * size;
        Entry entry;
        entry.key = QByteArray(reinterpret_cast<const char*>(e), f.length);
        entry.recno = qFromBigEndian<quint32>(e + f.length);
        entry.child = qFromBigEndian<quint32>(e + f.length + 4);
        node.entries.push_back(std::move(entry));
    }
    return node;
}

QByteArray EncodeLeaf(const Node& node, const KeyFormat& f, QByteArray page)
{
    auto* p = reinterpret_cast<uchar*>(page.data());
    // The entry width depends on the largest record number, so that number is found before any
    // entry is packed.
    uint32_t maxRecno = 0;
    for (const Entry& e : node.entries)
        maxRecno = std::max(maxRecno, e.recno);
    const LeafBits bits = BitsOf(f.length, maxRecno);
    uint32_t keyAt = kPageSize;
    const Entry* previous = nullptr;
    for (size_t i = 0; i < node.entries.size(); ++i) {
        const Entry& e = node.entries[i];
        const uint32_t trail = Trailing(e.key, f.filler);
        const uint32_t dup = Shared(e.key, previous ? &previous->key : nullptr, trail);
        const uint32_t stored = uint32_t(f.length) - dup - trail;
        keyAt -= stored;
        std::memcpy(p + keyAt, e.key.constData() + dup, stored);
        const uint64_t v = uint64_t(e.recno) | (uint64_t(dup) << bits.rec) | (uint64_t(trail) << (bits.rec + bits.dup));
        for (uint32_t b = 0; b < bits.bytes; ++b)
            p[kLeafHead + i * bits.bytes + b] = uchar(v >> (8 * b));
        previous = &e;
    }
    // Free bytes: the 488-byte area less the entries and the stored key bytes.
    const uint32_t used = uint32_t(node.entries.size()) * bits.bytes + (kPageSize - keyAt);
    qToLittleEndian<quint16>(quint16(kLeafArea - used), p + 12);
    qToLittleEndian<quint32>(quint32(Mask(bits.rec)), p + 14);
    p[18] = uchar(Mask(bits.dup));
    p[19] = uchar(Mask(bits.trail));
    p[20] = uchar(bits.rec);
    p[21] = uchar(bits.dup);
    p[22] = uchar(bits.trail);
    p[23] = uchar(bits.bytes);
    return page;
}

QByteArray EncodeInterior(const Node& node, const KeyFormat& f, QByteArray page)
{
    auto* p = reinterpret_cast<uchar*>(page.data());
    const uint32_t size = uint32_t(f.length) + 8;
    for (size_t i = 0; i < node.entries.size(); ++i) {
        uchar* e = p + kInteriorHead + i * size;
        std::memcpy(e, node.entries[i].key.constData(), size_t(f.length));
        qToBigEndian<quint32>(node.entries[i].recno, e + f.length);
        qToBigEndian<quint32>(node.entries[i].child, e + f.length + 4);
    }
    return page;
}

} // namespace

// Only the common length is compared, so the order holds for keys of one length; equal keys are
// ordered by record number, so one key can appear once per row.
int Compare(const QByteArray& key, uint32_t recno, const Entry& e)
{
    const int c = std::memcmp(key.constData(), e.key.constData(), size_t(std::min(key.size(), e.key.size())));
    if (c != 0)
        return c;
    return recno < e.recno ? -1 : recno > e.recno ? 1 : 0;
}

Node DecodePage(const char* page, uint32_t offset, const KeyFormat& format)
{
    const auto* p = reinterpret_cast<const uchar*>(page);
    Node node;
    node.offset = offset;
    node.attributes = qFromLittleEndian<quint16>(p);
    node.left = qFromLittleEndian<quint32>(p + 4);
    node.right = qFromLittleEndian<quint32>(p + 8);
    // The leaf bit picks the layout that follows the 12 bytes every page shares: attributes, count
    // and sibling links.
    return node.Leaf() ? DecodeLeaf(p, std::move(node), format) : DecodeInterior(p, std::move(node), format);
}

QByteArray EncodePage(const Node& node, const KeyFormat& format)
{
    QByteArray page(int(kPageSize), '\0');
    auto* p = reinterpret_cast<uchar*>(page.data());
    qToLittleEndian<quint16>(node.attributes, p);
    qToLittleEndian<quint16>(quint16(node.entries.size()), p + 2);
    qToLittleEndian<quint32>(node.left, p + 4);
    qToLittleEndian<quint32>(node.right, p + 8);
    return node.Leaf() ? EncodeLeaf(node, format, std::move(page)) : EncodeInterior(node, format, std::move(page));
}

int InteriorCapacity(int keyLength)
{
    // With key length 10 this gives 500 / 18 = 27 entries.
    return int(kInteriorArea) / (keyLength + 8);
}

uint32_t LeafSizer::SizeWith(const Entry& next, const Entry* previous) const
{
    const uint32_t trail = Trailing(next.key, format_.filler);
    const uint32_t dup = Shared(next.key, previous ? &previous->key : nullptr, trail);
    const uint32_t stored = stored_ + uint32_t(format_.length) - dup - trail;
    // The width is worked out again with next's record number, since a larger one can widen every
    // entry already counted.
    const LeafBits bits = BitsOf(format_.length, std::max(maxRecno_, next.recno));
    return uint32_t(count_ + 1) * bits.bytes + stored;
}

bool LeafSizer::Fits(const Entry& next, const Entry* previous) const
{
    return SizeWith(next, previous) <= kLeafArea;
}

void LeafSizer::Add(const Entry& next, const Entry* previous)
{
    const uint32_t trail = Trailing(next.key, format_.filler);
    stored_ += uint32_t(format_.length) - Shared(next.key, previous ? &previous->key : nullptr, trail) - trail;
    maxRecno_ = std::max(maxRecno_, next.recno);
    ++count_;
}

bool LeafFits(const std::vector<Entry>& entries, size_t begin, size_t end, const KeyFormat& format)
{
    uint32_t stored = 0, maxRecno = 0;
    for (size_t i = begin; i < end; ++i) {
        const Entry& e = entries[i];
        const uint32_t trail = Trailing(e.key, format.filler);
        // The range's first entry shares nothing, as it would start a page of its own.
        stored += uint32_t(format.length) - Shared(e.key, i > begin ? &entries[i - 1].key : nullptr, trail) - trail;
        maxRecno = std::max(maxRecno, e.recno);
    }
    return uint32_t(end - begin) * BitsOf(format.length, maxRecno).bytes + stored <= kLeafArea;
}

QByteArray EncodeKey(const ExprValue& value, int keyLength)
{
    switch (value.type) {
    case ExprValue::Type::Character: {
        QByteArray key = value.text.left(keyLength);
        key.append(qsizetype(keyLength) - key.size(), ' ');
        return key;
    }
    case ExprValue::Type::Logical:
        return QByteArray(1, value.logical ? 'T' : 'F');
    case ExprValue::Type::Numeric:
    case ExprValue::Type::Date: {
        double d = value.type == ExprValue::Type::Date ? double(value.julian) : value.number;
        // Negative zero equals zero; storing positive zero gives both the same key.
        if (d == 0)
            d = 0; // -0 sorts as 0
        uint64_t bits = 0;
        std::memcpy(&bits, &d, sizeof bits);
        // Makes the big-endian bytes, compared unsigned, sort as the numbers do. A positive double
        // gets its sign bit set, which puts it above every negative one. A negative one is
        // inverted whole, so larger magnitudes sort lower. Example: 1.0 (3FF0...) becomes BFF0...,
        // and -1.0 (BFF0...) becomes 400F....
        bits = (bits >> 63) ? ~bits : bits ^ (uint64_t(1) << 63);
        QByteArray key(8, '\0');
        qToBigEndian<quint64>(bits, key.data());
        return key;
    }
    }
    return {};
}

char FillerFor(ExprValue::Type type)
{
    return type == ExprValue::Type::Character ? ' ' : '\0';
}

int KeyLengthFor(ExprValue::Type type)
{
    switch (type) {
    case ExprValue::Type::Character:
        return 0;
    case ExprValue::Type::Logical:
        return 1;
    default:
        return 8;
    }
}

} // namespace tables::cdx
