/*
 * Converts between .dbf bytes and table data: it parses and checks a header into a TableShape,
 * rebuilds header bytes from one, builds the shape of a new table, and encodes and decodes single
 * fields inside a record buffer. A record is the deleted-flag byte followed by the fields at the
 * offsets the shape keeps, so every field routine takes the shape, the field index and the record
 * start. The memo helpers only read and write the block number held in the record; the memo text
 * itself comes through the MemoReader the caller passes in.
 */
#include "tables/Dbf.h"

#include "tables/TextCodec.h"

#include <QDateTime>
#include <QTimeZone>
#include <cmath>
#include <cstring>

namespace tables {
namespace {

constexpr int64_t kJulianOfQtDayZero = 0; // QDate::fromJulianDay takes the Julian day number itself

[[noreturn]] void Damaged(const QString& path, const QString& what)
{
    throw TableError(TableError::Kind::Damaged, QStringLiteral("Table %1 is damaged: %2").arg(path, what));
}

// Reads through unsigned char so that bytes of 0x80 and above do not sign-extend into the higher
// bits.
uint32_t Le32(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return uint32_t(u[0]) | uint32_t(u[1]) << 8 | uint32_t(u[2]) << 16 | uint32_t(u[3]) << 24;
}

uint16_t Le16(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return uint16_t(u[0] | u[1] << 8);
}

void PutLe32(char* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

void PutLe16(char* p, uint16_t v)
{
    p[0] = static_cast<char>(v & 0xFF);
    p[1] = static_cast<char>(v >> 8);
}

// The version bytes this code accepts; ParseHeader rejects a file with any other first byte.
bool KnownVersion(unsigned char v)
{
    switch (v) {
    case 0x03: case 0x04: case 0x05: case 0x83: case 0x8B: case 0xF5: case 0x30: case 0x31: case 0x32:
        return true;
    default:
        return false;
    }
}

// The width a type must have, or 0 when any nonzero width is accepted; B is fixed at 8 only in
// Visual FoxPro tables.
int FixedLength(char type, bool vfp)
{
    switch (type) {
    case 'D': return 8;
    case 'L': return 1;
    case 'I': return 4;
    case 'T': return 8;
    case 'Y': return 8;
    case 'B': return vfp ? 8 : 0;
    default: return 0;
    }
}

QString Trimmed(const char* p, int n)
{
    return QString::fromLatin1(p, n).trimmed();
}

// A D field's eight digits, yyyyMMdd; blanks or anything else give no date.
QDate DateFromDigits(const char* p)
{
    // Year, month and day are read as 4, 2 and 2 digits in turn; a blank or any other non-digit
    // stops at once with no date.
    int parts[3] = {0, 0, 0};
    const int widths[3] = {4, 2, 2};
    for (int part = 0, i = 0; part < 3; ++part) {
        for (int n = 0; n < widths[part]; ++n, ++i) {
            if (p[i] < '0' || p[i] > '9')
                return {};
            parts[part] = parts[part] * 10 + (p[i] - '0');
        }
    }
    // Digits that form no calendar day, such as month 13 or day 31 of a 30-day month, make an
    // invalid QDate, returned as no date.
    const QDate d(parts[0], parts[1], parts[2]);
    return d.isValid() ? d : QDate();
}

// Fields kept as raw bytes rather than text: these are zero-filled in a blank record instead of
// space-filled. Memo-like types count only at width 4, where the block number is binary.
bool IsBinaryField(const TableShape& shape, const FieldDef& f)
{
    if (f.type == 'I' || f.type == 'T' || f.type == 'Y' || f.type == '0')
        return true;
    if ((f.type == 'M' || f.type == 'G' || f.type == 'W' || f.type == 'P') && f.length == 4)
        return true;
    return f.type == 'B' && shape.Vfp();
}

} // namespace

uint32_t HeaderCount(const char* head32)
{
    return Le32(head32 + 4);
}

void HeaderLengths(const QByteArray& head32, uint32_t& headerLength, uint32_t& recordLength)
{
    headerLength = Le16(head32.constData() + 8);
    recordLength = Le16(head32.constData() + 10);
}

// Each check throws Damaged naming the file, so a returned shape has a known version, a matching
// header and record length, at least one field and every counted record inside fileSize.
TableShape ParseHeader(const QString& path, const QByteArray& head, int64_t fileSize, uint32_t& count,
                       QDate& lastUpdate)
{
    if (head.size() < kHeadSize)
        Damaged(path, QStringLiteral("the header is short (%1 bytes)").arg(head.size()));
    const char* h = head.constData();
    TableShape shape;
    shape.path = path;
    shape.version = static_cast<unsigned char>(h[0]);
    if (!KnownVersion(shape.version))
        Damaged(path, QStringLiteral("unknown version byte 0x%1").arg(shape.version, 2, 16, QLatin1Char('0')));
    const auto* u = reinterpret_cast<const unsigned char*>(h);
    // The header holds only two year digits: 0 to 79 read as 2000 to 2079, and 80 to 255 as 1900
    // plus the byte, so 80 gives 1980.
    const int year = u[1] < 80 ? 2000 + u[1] : 1900 + u[1];
    lastUpdate = QDate(year, u[2], u[3]);
    count = Le32(h + 4);
    shape.headerLength = Le16(h + 8);
    shape.recordLength = Le16(h + 10);
    shape.flags = u[28];
    shape.codePageMark = u[29];
    shape.codePage = CodePageOfMark(shape.codePageMark);
    // The header must have room for at least the 32 fixed bytes and the end mark, and `head` must
    // hold all headerLength bytes the loop is going to read.
    if (shape.headerLength < kHeadSize + 1 || uint32_t(head.size()) < shape.headerLength)
        Damaged(path, QStringLiteral("the header is short (length %1)").arg(shape.headerLength));
    if (shape.recordLength < 1)
        Damaged(path, QStringLiteral("record length 0"));

    uint32_t pos = kHeadSize;
    // Field offsets start at 1 because byte 0 of each record is the deleted flag.
    uint32_t offset = 1;
    bool terminated = false;
    while (pos < shape.headerLength) {
        if (h[pos] == 0x0D) {
            terminated = true;
            break;
        }
        // A descriptor that would run past headerLength ends the loop without the end mark, which
        // is reported below as damage.
        if (pos + 32 > shape.headerLength)
            break;
        const char* d = h + pos;
        FieldDef f;
        // strnlen stops at the first NUL, so a name that fills all 11 bytes is still bounded.
        f.name = QString::fromLatin1(d, int(strnlen(d, 11))).toUpper();
        f.type = static_cast<char>(QChar::toUpper(char32_t(static_cast<unsigned char>(d[11]))));
        f.length = static_cast<unsigned char>(d[16]);
        f.decimals = static_cast<unsigned char>(d[17]);
        // Decimals of a C field are cleared, so any value in that byte is not carried into the
        // shape.
        if (f.type == 'C')
            f.decimals = 0;
        const int fixed = FixedLength(f.type, shape.Vfp());
        if (f.length == 0 || (fixed && f.length != fixed))
            Damaged(path, QStringLiteral("field %1 has length %2").arg(f.name).arg(f.length));
        if (f.type == 'M')
            shape.hasMemo = true;
        shape.fields.push_back(f);
        shape.offsets.push_back(offset);
        offset += uint32_t(f.length);
        pos += 32;
    }
    if (!terminated)
        Damaged(path, QStringLiteral("the field list has no end mark"));
    if (shape.fields.empty())
        Damaged(path, QStringLiteral("no fields"));
    // The records start right after the end mark, or after the backlink area that follows it.
    const uint32_t plain = pos + 1;
    // With three fields the end mark sits at 32 + 3 * 32 = 128, so plain is 129 and the only
    // accepted header lengths are 129 and 129 + 263 = 392.
    if (shape.headerLength != plain && shape.headerLength != plain + kBacklinkSize)
        Damaged(path, QStringLiteral("header length %1 does not match its %2 fields (%3 or %4)")
                          .arg(shape.headerLength)
                          .arg(shape.fields.size())
                          .arg(plain)
                          .arg(plain + kBacklinkSize));
    // offset ended as 1 plus the sum of the field widths, so the record length must cover exactly
    // the flag byte and the fields.
    if (offset != shape.recordLength)
        Damaged(path, QStringLiteral("record length %1 does not match the fields (%2)")
                          .arg(shape.recordLength)
                          .arg(offset));
    // Computed in 64 bits: a 32-bit count times a 16-bit record length can exceed 32 bits.
    const int64_t needed = int64_t(shape.headerLength) + int64_t(count) * shape.recordLength;
    if (fileSize < needed)
        Damaged(path, QStringLiteral("truncated: the header counts %1 records, the file holds %2")
                          .arg(count)
                          .arg((fileSize - shape.headerLength) / int64_t(shape.recordLength)));
    return shape;
}

QByteArray DateBytes(const TableShape& shape, const QDate& date)
{
    QByteArray b(3, '\0');
    if (date.isValid()) {
        // Tables where FoxYear holds store the year modulo 100, the others store years since 1900,
        // so year 2005 becomes 5 or 105. An invalid date leaves all three bytes zero.
        b[0] = static_cast<char>(shape.FoxYear() ? date.year() % 100 : date.year() - 1900);
        b[1] = static_cast<char>(date.month());
        b[2] = static_cast<char>(date.day());
    }
    return b;
}

QByteArray DateAndCount(const TableShape& shape, const QDate& date, uint32_t count)
{
    QByteArray b = DateBytes(shape, date);
    // The count goes little-endian after the three date bytes; written at file offset 1, it lands
    // in bytes 4 to 7.
    b.resize(7);
    PutLe32(b.data() + 3, count);
    return b;
}

QByteArray BuildHeader(const TableShape& shape, uint32_t count, const QDate& lastUpdate)
{
    // The buffer starts zero-filled, so reserved bytes, the backlink area and unused name bytes
    // are all zero.
    QByteArray h(int(shape.headerLength), '\0');
    char* p = h.data();
    p[0] = static_cast<char>(shape.version);
    const QByteArray dc = DateAndCount(shape, lastUpdate, count);
    std::memcpy(p + 1, dc.constData(), 7);
    PutLe16(p + 8, uint16_t(shape.headerLength));
    PutLe16(p + 10, uint16_t(shape.recordLength));
    p[28] = static_cast<char>(shape.flags);
    p[29] = static_cast<char>(shape.codePageMark);
    for (size_t i = 0; i < shape.fields.size(); ++i) {
        char* d = p + kHeadSize + 32 * i;
        // Names are cut to 10 bytes, so with the zero fill byte 10 of each descriptor is always
        // NUL.
        const QByteArray name = shape.fields[i].name.toUpper().toLatin1().left(10);
        std::memcpy(d, name.constData(), size_t(name.size()));
        d[11] = shape.fields[i].type;
        // The field offset at descriptor bytes 12 to 15 is written for every version except 0x03,
        // where those bytes stay zero.
        if (shape.version != 0x03)
            PutLe32(d + 12, shape.offsets[i]);
        d[16] = static_cast<char>(shape.fields[i].length);
        d[17] = static_cast<char>(shape.fields[i].decimals);
        const char type = shape.fields[i].type;
        // In Visual FoxPro tables the binary types get 0x04 in descriptor byte 18; other fields
        // keep zero there.
        if (shape.Vfp() && (type == 'I' || type == 'T' || type == 'Y' || type == 'B'))
            d[18] = 0x04;
    }
    // The end mark follows the last descriptor; any backlink area after it stays zero.
    p[kHeadSize + 32 * shape.fields.size()] = 0x0D;
    return h;
}

TableShape MakeShape(const QString& path, const std::vector<FieldDef>& fields, Format format)
{
    // Every rejected definition throws Usage naming the path, so a returned shape always has at
    // least one valid field.
    auto usage = [&](const QString& what) {
        throw TableError(TableError::Kind::Usage, QStringLiteral("Cannot create %1: %2").arg(path, what));
    };
    TableShape shape;
    shape.path = path;
    bool memo = false;
    for (const FieldDef& f : fields)
        memo = memo || f.type == 'M';
    // Visual FoxPro gives 0x30; otherwise a table without memo fields is 0x03, and one with memo
    // fields is 0x83 for DBase3 and 0xF5 for the rest.
    shape.version = format == Format::VisualFoxPro ? 0x30 : !memo ? 0x03 : format == Format::DBase3 ? 0x83 : 0xF5;
    shape.flags = (format == Format::VisualFoxPro && memo) ? 0x02 : 0;
    // Every new table is marked with code page mark 0x03 together with code page 1252.
    shape.codePageMark = 0x03;
    shape.codePage = 1252;
    shape.hasMemo = memo;
    uint32_t offset = 1;
    // Each field is taken by value, so name, width and decimals are normalized on the copy kept in
    // the shape and the caller's list stays unchanged.
    for (FieldDef f : fields) {
        f.name = f.name.toUpper();
        if (f.name.isEmpty() || f.name.size() > 10)
            usage(QStringLiteral("field name \"%1\"").arg(f.name));
        switch (f.type) {
        case 'C': if (f.length < 1 || f.length > 254) usage(f.name + QStringLiteral(" width")); f.decimals = 0; break;
        case 'N': case 'F': if (f.length < 1 || f.length > 20 || f.decimals < 0 || f.decimals >= f.length) usage(f.name + QStringLiteral(" width")); break;
        case 'D': f.length = 8; f.decimals = 0; break;
        case 'L': f.length = 1; f.decimals = 0; break;
        // A Visual FoxPro memo holds a 4-byte binary block number, while other formats hold the
        // number as 10 text digits; see MemoBlock.
        case 'M': f.length = format == Format::VisualFoxPro ? 4 : 10; f.decimals = 0; break;
        case 'I': f.length = 4; f.decimals = 0; break;
        case 'B': case 'T': case 'Y':
            if (format != Format::VisualFoxPro) usage(f.name + QStringLiteral(" type needs Visual FoxPro"));
            f.length = 8; if (f.type == 'Y') f.decimals = 4; break;
        default: usage(QStringLiteral("field %1 type %2").arg(f.name).arg(QChar(f.type)));
        }
        shape.fields.push_back(f);
        shape.offsets.push_back(offset);
        offset += uint32_t(f.length);
    }
    if (shape.fields.empty())
        usage(QStringLiteral("no fields"));
    shape.recordLength = offset;
    // With two fields in Visual FoxPro: 32 + 2 * 32 + 1 + 263 = 360 bytes.
    shape.headerLength = uint32_t(kHeadSize + 32 * shape.fields.size() + 1 +
                                  (format == Format::VisualFoxPro ? kBacklinkSize : 0));
    // Both lengths are stored as 16-bit values in the header, so anything above 65535 cannot be
    // written.
    if (shape.recordLength > 65535 || shape.headerLength > 65535)
        usage(QStringLiteral("too many fields"));
    return shape;
}

QByteArray PendingTail(uint32_t recno)
{
    // The size is given explicitly so the embedded zero bytes are kept; bytes 5 to 8 then receive
    // the record number little-endian.
    QByteArray b("\x1A" "QVAP" "\0\0\0\0", kPendingSize);
    PutLe32(b.data() + 5, recno);
    return b;
}

QByteArray BlankRecord(const TableShape& shape)
{
    // Every byte, the deleted flag included, starts as a space; only binary fields are then
    // zeroed.
    QByteArray r(int(shape.recordLength), ' ');
    for (size_t i = 0; i < shape.fields.size(); ++i)
        if (IsBinaryField(shape, shape.fields[i]))
            std::memset(r.data() + shape.offsets[i], 0, size_t(shape.fields[i].length));
    return r;
}

uint32_t MemoBlock(const TableShape& shape, int index, const char* record)
{
    const FieldDef& f = shape.fields[size_t(index)];
    const char* p = record + shape.offsets[size_t(index)];
    // Width 4 is the binary form; any other width holds the block number as text, where blanks or
    // non-digits read as 0, meaning no memo.
    if (f.length == 4)
        return Le32(p);
    bool ok = false;
    const uint32_t b = Trimmed(p, f.length).toUInt(&ok);
    return ok ? b : 0;
}

void SetMemoBlock(const TableShape& shape, int index, char* record, uint32_t block)
{
    const FieldDef& f = shape.fields[size_t(index)];
    char* p = record + shape.offsets[size_t(index)];
    if (f.length == 4) {
        PutLe32(p, block);
        return;
    }
    // Block 0 blanks the field; otherwise the number is right-justified, so block 7 in a 10-wide
    // field becomes nine spaces and a 7.
    const QByteArray text = block ? QByteArray::number(block).rightJustified(f.length, ' ') : QByteArray(f.length, ' ');
    std::memcpy(p, text.constData(), size_t(f.length));
}

QVariant DecodeField(const TableShape& shape, int index, const char* record, const MemoReader& memo)
{
    const FieldDef& f = shape.fields[size_t(index)];
    const char* p = record + shape.offsets[size_t(index)];
    switch (f.type) {
    case 'C':
        return DecodeText(shape.codePage, p, f.length);
    case 'N':
    case 'F': {
        // Commas are read as decimal points; blanks or text that does not parse give 0.
        QString t = Trimmed(p, f.length);
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        return t.toDouble();
    }
    case 'D':
        return DateFromDigits(p);
    case 'L':
        return LogicalTrue(*p);
    case 'M': {
        const uint32_t block = MemoBlock(shape, index, record);
        // A block of 0 or a missing reader both give an empty string rather than a null value.
        return block && memo ? memo(block) : QString();
    }
    case 'I':
        return int(int32_t(Le32(p)));
    case 'B':
        if (shape.Vfp()) {
            double v;
            // The eight bytes are copied as they stand into a double, so they are read in host
            // byte order.
            std::memcpy(&v, p, 8);
            return v;
        }
        return Trimmed(p, f.length).toDouble();
    case 'Y': {
        // Currency is a signed 64-bit count of ten-thousandths, so a stored 12345 reads as 1.2345.
        int64_t v = int64_t(uint64_t(Le32(p)) | uint64_t(Le32(p + 4)) << 32);
        return double(v) / 10000.0;
    }
    case 'T': {
        const uint32_t day = Le32(p);
        const uint32_t ms = Le32(p + 4);
        // Day 0 marks an empty value and gives a null QDateTime; otherwise the first word is the
        // Julian day and the second the milliseconds since midnight.
        if (day == 0)
            return QDateTime();
        return QDateTime(QDate::fromJulianDay(qint64(day) + kJulianOfQtDayZero), QTime(0, 0).addMSecs(int(ms)));
    }
    default:
        // Types not handled above come back as their raw bytes.
        return QByteArray(p, f.length);
    }
}

void EncodeField(const TableShape& shape, int index, char* record, const QVariant& value)
{
    const FieldDef& f = shape.fields[size_t(index)];
    char* p = record + shape.offsets[size_t(index)];
    auto overflow = [&](const QString& text) {
        throw TableError(TableError::Kind::Usage, QStringLiteral("Value %1 does not fit field %2 (%3 %4,%5) of %6")
                                                      .arg(text, f.name, QString(QChar(f.type)))
                                                      .arg(f.length)
                                                      .arg(f.decimals)
                                                      .arg(shape.path));
    };
    // Strings are trimmed before parsing; a value that does not convert to a number throws Usage
    // rather than writing 0.
    auto number = [&]() {
        bool ok = true;
        const double v = value.typeId() == QMetaType::QString ? value.toString().trimmed().toDouble(&ok)
                                                              : value.toDouble(&ok);
        if (!ok)
            overflow(value.toString());
        return v;
    };
    switch (f.type) {
    case 'C': {
        // The text is cut to the field width after encoding, so a multi-byte character can be
        // split at the end, and it is then padded with spaces.
        QByteArray b = EncodeText(shape.codePage, value.toString()).left(f.length);
        b = b.leftJustified(f.length, ' ');
        std::memcpy(p, b.constData(), size_t(f.length));
        return;
    }
    case 'N':
    case 'F': {
        // An invalid or null value blanks the field rather than writing 0.
        if (!value.isValid() || value.isNull()) {
            std::memset(p, ' ', size_t(f.length));
            return;
        }
        // With width 5 and 2 decimals, 3.14159 is written as " 3.14", while 12345.6 gives
        // "12345.60", 8 bytes, and throws.
        const QByteArray b = QByteArray::number(number(), 'f', f.decimals);
        if (b.size() > f.length)
            overflow(QString::fromLatin1(b));
        std::memcpy(p, b.rightJustified(f.length, ' ').constData(), size_t(f.length));
        return;
    }
    case 'D': {
        const QDate d = value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
        const QByteArray b = d.isValid() ? d.toString(QStringLiteral("yyyyMMdd")).toLatin1() : QByteArray(8, ' ');
        std::memcpy(p, b.constData(), 8);
        return;
    }
    case 'L': {
        bool truth = value.toBool();
        if (value.typeId() == QMetaType::QString) {
            const QString t = value.toString().trimmed().toUpper();
            // A string value is true only for T, Y, .T., TRUE or 1 after trimming and
            // upper-casing; any other string is false.
            truth = t == QLatin1String("T") || t == QLatin1String("Y") || t == QLatin1String(".T.") ||
                    t == QLatin1String("TRUE") || t == QLatin1String("1");
        }
        *p = truth ? 'T' : 'F';
        return;
    }
    case 'I': {
        const double v = number();
        // Checked before llround so that only values in the int32 range reach the conversion.
        if (v < -2147483648.0 || v > 2147483647.0)
            overflow(value.toString());
        PutLe32(p, uint32_t(int32_t(std::llround(v))));
        return;
    }
    case 'B':
        if (shape.Vfp()) {
            const double v = number();
            std::memcpy(p, &v, 8);
            return;
        }
        // B outside Visual FoxPro breaks out to the error below, as do memo and unknown types,
        // which this function never writes.
        break;
    case 'Y': {
        // Scaled by 10000 and rounded, so 1.23456 is stored as 12346 ten-thousandths.
        const auto v = uint64_t(int64_t(std::llround(number() * 10000.0)));
        PutLe32(p, uint32_t(v & 0xFFFFFFFFu));
        PutLe32(p + 4, uint32_t(v >> 32));
        return;
    }
    case 'T': {
        const QDateTime t = value.toDateTime();
        // An invalid date-time writes eight zero bytes, which DecodeField reads back as an empty
        // value.
        if (!t.isValid()) {
            std::memset(p, 0, 8);
            return;
        }
        PutLe32(p, uint32_t(t.date().toJulianDay()));
        PutLe32(p + 4, uint32_t(t.time().msecsSinceStartOfDay()));
        return;
    }
    default:
        break;
    }
    throw TableError(TableError::Kind::Usage,
                     QStringLiteral("Field %1 of %2 cannot be written").arg(f.name, shape.path));
}

} // namespace tables
