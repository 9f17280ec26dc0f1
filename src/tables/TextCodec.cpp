/*
 * Converts table field text between a table's code page and QString. A header mark byte maps to a
 * code page through a fixed table, and a code page maps to a Qt codec name. Decoding and encoding
 * use that codec when Qt knows the name, and otherwise fall back to the platform's 1252
 * conversion, which code page 1252 itself always takes.
 */
#include "tables/TextCodec.h"

#include "platform/Cp1252.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <array>
#include <utility>

namespace tables {
namespace {

// Both lookups scan in order and take the first match. So 1252, listed under several marks,
// encodes back to 0x03, and the zero entry only matters when decoding.
constexpr std::array<std::pair<unsigned char, int>, 30> kMarks = {{
    {0x01, 437},  {0x02, 850},  {0x03, 1252}, {0x04, 10000}, {0x57, 1252}, {0x58, 1252},
    {0x59, 1252}, {0x64, 852},  {0x65, 866},  {0x66, 865},   {0x67, 861},  {0x68, 895},
    {0x69, 620},  {0x6A, 737},  {0x6B, 857},  {0x78, 950},   {0x79, 949},  {0x7A, 936},
    {0x7B, 932},  {0x7C, 874},  {0x7D, 1255}, {0x7E, 1256},  {0x96, 10007}, {0x97, 10029},
    {0x98, 10006}, {0xC8, 1250}, {0xC9, 1251}, {0xCA, 1254}, {0xCB, 1253}, {0x00, 1252},
}};

QByteArray CodecName(int codePage)
{
    // For example, 1252 gives windows-1252 and 850 gives IBM850.
    if (codePage >= 1250 && codePage <= 1258)
        return "windows-" + QByteArray::number(codePage);
    if (codePage == 10000)
        return "macintosh";
    return "IBM" + QByteArray::number(codePage);
}

} // namespace

int CodePageOfMark(unsigned char mark)
{
    for (const auto& [m, cp] : kMarks)
        if (m == mark)
            return cp;
    return 1252;
}

unsigned char MarkOfCodePage(int codePage)
{
    for (const auto& [m, cp] : kMarks)
        if (cp == codePage && m != 0)
            return m;
    return 0x03;
}

bool CodePageAvailable(int codePage)
{
    return codePage == 1252 || QStringDecoder(CodecName(codePage).constData()).isValid();
}

QString DecodeText(int codePage, const char* bytes, int size)
{
    bool ascii = true;
    for (int i = 0; i < size && ascii; ++i)
        ascii = static_cast<unsigned char>(bytes[i]) < 0x80;
    // Pure ASCII, including an empty range, is read as Latin-1 without consulting the code page.
    if (ascii)
        return QString::fromLatin1(bytes, size);
    if (codePage != 1252) {
        QStringDecoder decoder(CodecName(codePage).constData());
        if (decoder.isValid())
            return decoder.decode(QByteArrayView(bytes, size));
    }
    return QString::fromStdString(platform::Cp1252ToUtf8(std::string_view(bytes, size)));
}

QByteArray EncodeText(int codePage, const QString& text)
{
    if (codePage != 1252) {
        QStringEncoder encoder(CodecName(codePage).constData());
        if (encoder.isValid())
            return encoder.encode(text);
    }
    return QByteArray::fromStdString(platform::Utf8ToCp1252(text.toStdString()));
}

} // namespace tables
