#pragma once
// The delivery file of "Droguería Sur": fixed-width text lines, a header line, then one package per
// line with its GTIN at columns 32 to 45 and its serial at columns 47 to 66.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace reception {

struct PaqueteEntregado {
    QString gtin;   // 14 characters as they stand, blanks included
    QString serial; // up to 20 characters, trailing blanks cut
};

// The file's lines as the import takes them: the text (Windows-1252) without the blanks, tabs and
// line breaks before its first text, cut at CR LF (or a lone LF), each line wrapped at 100 columns
// after its last blank or tab within them (at column 100 when it has none), tabs expanded to stops
// every 4 columns. An empty line counts as a line; a line break at the very end opens none.
QStringList LineasDeEntrega(const QByteArray& contenido);

// The packages of a file's contents: every line after the first.
std::vector<PaqueteEntregado> PaquetesDeEntrega(const QByteArray& contenido);

// Reads a delivery file whole. False with the reason when it is missing, not a regular file, too
// large or unreadable.
bool LeeArchivoEntrega(const QString& ruta, QByteArray& contenido, QString& motivo);

} // namespace reception
