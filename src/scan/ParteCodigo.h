#pragma once
// The split of a scanned GS1 code, read by position: "01", the 14-character GTIN, "21" (skipped),
// then the serial, possibly followed by an expiry date ("17...") and a batch number ("10...") run
// together. No group separator, no parentheses and no digit test.
#include <QString>
#include <QStringView>

namespace scan {

enum class Lectura {
    Corta,      // under 15 characters
    SinPrefijo, // does not begin with "01"
    Leida,
};

struct CodigoPartido {
    Lectura lectura = Lectura::Corta;
    QString gtin;           // characters 3 to 16
    QString serial;         // the serial as read, its own length; 20 blanks when it cannot be read
    bool serialIlegible = false; // "10" or "17" more than once each, or twice: the serial is blanked
};

// Splits a scan text already trimmed of leading and trailing blanks.
CodigoPartido ParteCodigo(const QString& texto);

// Occurrences of `buscado` in `texto`, scanning from the left without overlapping.
int CuentaSinSolapar(QStringView texto, QStringView buscado);

// The text without leading and trailing blanks (spaces only).
QString SinBlancos(const QString& texto);

// True when the text holds nothing but blanks, tabs or line breaks.
bool TextoVacio(QStringView texto);

} // namespace scan
