#pragma once
// The delivery file of "Droguería Sur": fixed-width text lines, a header line, then one package per
// line with its GTIN at columns 32 to 45 and its serial at columns 47 to 66.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace reception {

struct PaqueteEntregado {
    QString gtin;   // 14 characters as they stand, blanks included
    QString serial; // up to 20 characters, trailing blanks cut
};

// The file's lines as the import takes them, from its bytes given in blocks of any size: the text
// (Windows-1252) without the blanks, tabs and line breaks before its first text, cut at CR LF (or a
// lone LF), each line wrapped at 100 columns after its last blank or tab within them (at column 100
// when it has none), tabs expanded to stops every 4 columns. An empty line counts as a line; a line
// break at the very end opens none. Only the line being read is kept.
class LineasEntrega {
public:
    using Linea = std::function<void(QStringView)>;

    void Agrega(std::string_view bytes, const Linea& linea);
    // The last line, when the bytes did not end with a line break.
    void Termina(const Linea& linea);

private:
    void Corta(std::string_view bytes, const Linea& linea);
    bool empezado_ = false; // past the blanks before the first text
    std::string linea_;     // the bytes of the line being read
};

// The packages of the lines: every line after the first.
class PaquetesEntrega {
public:
    using Paquete = std::function<void(const PaqueteEntregado&)>;

    explicit PaquetesEntrega(Paquete paquete);
    void Agrega(std::string_view bytes);
    void Termina();

private:
    void Linea(QStringView linea);
    Paquete paquete_;
    LineasEntrega lineas_;
    LineasEntrega::Linea porLinea_;
    bool cabecera_ = true;
};

QStringList LineasDeEntrega(const QByteArray& contenido);
std::vector<PaqueteEntregado> PaquetesDeEntrega(const QByteArray& contenido);

// Reads a delivery file in blocks and hands each package to `paquete`, in file order. False with
// the reason when it is missing, not a regular file, too large or unreadable (packages handed
// before a failure are the caller's to drop).
bool LeeEntrega(const QString& ruta, const PaquetesEntrega::Paquete& paquete, QString& motivo);

} // namespace reception
