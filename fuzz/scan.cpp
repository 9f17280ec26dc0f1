// The split of a scanned code: any text, read by position, with the counting rule of its separators.
#include "support/FuzzFiles.h"

#include "scan/ParteCodigo.h"

#include <QString>

namespace {

// Checks ParteCodigo's rules on the text with its blanks stripped. Text under 15 characters reads
// as short. A read code starts with 01 and has its GTIN in characters 3 to 16.
void Split(const QString& scanned)
{
    const QString text = scan::SinBlancos(scanned);
    fuzz::Check(!text.startsWith(QLatin1Char(' ')) && !text.endsWith(QLatin1Char(' ')), "blanks left around", text);
    const scan::CodigoPartido code = scan::ParteCodigo(text);
    // The two sides must agree exactly: 14 characters is short, 15 is not.
    fuzz::Check((code.lectura == scan::Lectura::Corta) == (text.size() < 15), "short rule", text);
    if (code.lectura != scan::Lectura::Leida)
        return;
    fuzz::Check(text.startsWith(QStringLiteral("01")), "read without the 01 prefix", text);
    fuzz::Check(code.gtin == text.mid(2, 14), "GTIN not at characters 3 to 16", text);
    // mid(18) skips the 01 prefix, the 14-character GTIN and two more characters.
    const QString rest = text.mid(18);
    if (code.serialIlegible) {
        // A serial flagged unreadable must be 20 blanks, and the rest must hold at least two
        // non-overlapping 10 or 17 separators between them.
        fuzz::Check(code.serial == QString(20, QLatin1Char(' ')), "unreadable serial not blanked", text);
        fuzz::Check(scan::CuentaSinSolapar(rest, u"10") + scan::CuentaSinSolapar(rest, u"17") >= 2,
                    "warning without two separators", text);
        return;
    }
    fuzz::Check(rest.startsWith(code.serial), "serial is not the start of the rest", text);
    const int counts[] = {scan::CuentaSinSolapar(rest, u"10"), scan::CuentaSinSolapar(rest, u"17")};
    for (int count : counts)
        fuzz::Check(count >= 0 && count <= rest.size() / 2, "count out of range", text);
    // With at most one separator, the serial must be the whole rest, uncut.
    if (counts[0] + counts[1] <= 1)
        fuzz::Check(code.serial == rest, "serial cut without both separators", text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // The same bytes are tried as UTF-8 and as Latin-1, so each input reaches the split as two
    // different texts.
    for (const QString& scanned : {QString::fromUtf8(bytes), QString::fromLatin1(bytes)}) {
        scan::TextoVacio(scanned);
        Split(scanned);
    }
    return 0;
}
