/*
 * Splits a scanned code by fixed positions. ParteCodigo checks the length and the "01" prefix,
 * takes the GTIN, and passes everything from the 19th character on to CortaSerial. CortaSerial
 * decides where the serial ends by counting "10" and "17". The string helpers here are shared by
 * the scan checks.
 */
#include "scan/ParteCodigo.h"

#include <algorithm>

namespace scan {

namespace {

constexpr qsizetype kLargoMinimo = 15;
constexpr qsizetype kInicioGtin = 2;
constexpr qsizetype kLargoGtin = 14;
// Skips "01", the 14-character GTIN and the two characters after it: 2 + 14 + 2 = 18.
constexpr qsizetype kInicioSerial = 18;
constexpr qsizetype kSerialIlegible = 20;

// The serial cut from the rest by the counts of the two identifiers that may follow it.
QString CortaSerial(const QString& resto, bool& ilegible)
{
    const QStringView lote(u"10");
    const QStringView vence(u"17");
    const int lotes = CuentaSinSolapar(resto, lote);
    const int vencimientos = CuentaSinSolapar(resto, vence);
    ilegible = false;
    // With no marker or a single one, the whole rest is the serial; for example, "ABC1726" has one
    // "17" and is returned whole, marker included.
    if (lotes + vencimientos <= 1)
        return resto;
    // With one of each marker, the serial ends at whichever comes first; for example,
    // "XY17250110A" has "17" at 2 and "10" at 8, giving "XY".
    if (lotes == 1 && vencimientos == 1)
        return resto.left(std::min(resto.indexOf(lote), resto.indexOf(vence)));
    // Any other count, such as two "10"s, blanks the serial to 20 spaces and flags it for
    // AvisaLectura.
    ilegible = true;
    return QString(kSerialIlegible, QLatin1Char(' '));
}

} // namespace

int CuentaSinSolapar(QStringView texto, QStringView buscado)
{
    // An empty pattern counts zero; otherwise the search would find it at the same index without
    // end.
    if (buscado.isEmpty())
        return 0;
    int cuenta = 0;
    // Each search resumes after the previous match, so "111" holds "11" only once.
    for (qsizetype desde = texto.indexOf(buscado); desde >= 0; desde = texto.indexOf(buscado, desde + buscado.size()))
        ++cuenta;
    return cuenta;
}

QString SinBlancos(const QString& texto)
{
    qsizetype inicio = 0;
    qsizetype fin = texto.size();
    while (inicio < fin && texto.at(inicio) == QLatin1Char(' '))
        ++inicio;
    while (fin > inicio && texto.at(fin - 1) == QLatin1Char(' '))
        --fin;
    return texto.mid(inicio, fin - inicio);
}

bool TextoVacio(QStringView texto)
{
    for (QChar c : texto)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            return false;
    return true;
}

CodigoPartido ParteCodigo(const QString& texto)
{
    CodigoPartido codigo;
    // A text under 15 characters returns the defaults: Corta, with empty GTIN and serial.
    if (texto.size() < kLargoMinimo)
        return codigo;
    if (!texto.startsWith(QStringLiteral("01"))) {
        codigo.lectura = Lectura::SinPrefijo;
        return codigo;
    }
    codigo.lectura = Lectura::Leida;
    // A 15-character text yields a GTIN of only 13 characters and an empty serial.
    codigo.gtin = texto.mid(kInicioGtin, kLargoGtin);
    codigo.serial = CortaSerial(texto.mid(kInicioSerial), codigo.serialIlegible);
    return codigo;
}

} // namespace scan
