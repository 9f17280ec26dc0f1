/*
 * Reads a delivery file as a stream. LineasEntrega gathers bytes across blocks into lines, decodes
 * each line from Windows-1252 and wraps it at 100 columns. PaquetesEntrega skips the first piece
 * as the header and cuts a GTIN and serial from fixed columns of every later piece. LeeEntrega
 * feeds it the file 64 KiB at a time under a size limit, and LineasDeEntrega and PaquetesDeEntrega
 * run the same readers over a whole buffer.
 */
#include "reception/ArchivoDrogueria.h"

#include "platform/Cp1252.h"
#include "platform/Texto.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>

namespace reception {

namespace {

constexpr int kAncho = 100;
constexpr int kTabulador = 4;
// Zero-based start: index 31 is the GTIN's column 32, and index 46 is the serial's column 47.
constexpr qsizetype kInicioGtin = 31;
constexpr qsizetype kLargoGtin = 14;
constexpr qsizetype kInicioSerial = 46;
constexpr qsizetype kLargoSerial = 20;
// Far beyond any delivery (a package is one line of about a hundred bytes).
constexpr qint64 kMaximoBytes = 64 * 1024 * 1024;

bool EsBlanco(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// One line of the file cut into pieces of at most 100 columns.
void Envuelve(QStringView linea, QStringList& piezas)
{
    qsizetype desde = 0;
    // A do-while, so an empty line still gives one empty piece.
    do {
        QString pieza;
        int columna = 0;
        qsizetype corteFuente = -1; // where the next piece starts after a wrap at a blank
        qsizetype corteLargo = 0;   // the piece's length up to and including that blank
        qsizetype i = desde;
        for (; i < linea.size(); ++i) {
            const QChar c = linea.at(i);
            // A tab reaches the next multiple of 4: at column 6 it takes 2 columns and lands on 8.
            const int ancho = c == QLatin1Char('\t') ? kTabulador - columna % kTabulador : 1;
            // The first character of a piece always fits (a width of at most 4 against 100), so
            // every pass moves forward.
            if (columna + ancho > kAncho)
                break;
            if (c == QLatin1Char('\t'))
                pieza.append(QString(ancho, QLatin1Char(' ')));
            else
                pieza.append(c);
            columna += ancho;
            if (EsBlanco(c)) {
                corteFuente = i + 1;
                corteLargo = pieza.size();
            }
        }
        // The piece wraps after its last blank only when the line goes on and the piece holds one.
        // A 105-character line whose last blank is at index 89 gives a 90-character piece and
        // resumes at 90; a line with no blank is cut at column 100.
        if (i < linea.size() && corteFuente > desde) {
            pieza.truncate(corteLargo);
            i = corteFuente;
        }
        piezas << pieza;
        desde = i;
    } while (desde < linea.size());
}

QString Columnas(QStringView linea, qsizetype inicio, qsizetype largo)
{
    // A short line gives blanks: on a 40-character line the GTIN takes the 9 characters from index
    // 31 and is padded to 14; past the end it is all blanks.
    return linea.mid(std::min(inicio, linea.size()), largo).toString().leftJustified(largo, QLatin1Char(' '));
}

bool EsBlancoInicial(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

void LineasEntrega::Agrega(std::string_view bytes, const Linea& linea)
{
    if (!empezado_) {
        size_t inicio = 0;
        while (inicio < bytes.size() && EsBlancoInicial(bytes[inicio]))
            ++inicio;
        bytes.remove_prefix(inicio);
        // Stays false while every byte so far is blank, so the next block is stripped too.
        empezado_ = !bytes.empty();
    }
    while (!bytes.empty()) {
        const size_t fin = bytes.find('\n');
        // A line whose break has not come yet waits in linea_ for the next block or for Termina.
        if (fin == std::string_view::npos) {
            linea_.append(bytes);
            return;
        }
        linea_.append(bytes.substr(0, fin));
        if (!linea_.empty() && linea_.back() == '\r')
            linea_.pop_back();
        // Every LF yields a line, empty ones included; decoding runs on the whole gathered line,
        // so block borders do not split it.
        Corta(linea_, linea);
        linea_.clear();
        bytes.remove_prefix(fin + 1);
    }
}

void LineasEntrega::Termina(const Linea& linea)
{
    if (!linea_.empty())
        Corta(linea_, linea);
    linea_.clear();
}

void LineasEntrega::Corta(std::string_view bytes, const Linea& linea)
{
    const QString texto = QString::fromStdString(platform::Cp1252ToUtf8(bytes));
    QStringList piezas;
    Envuelve(texto, piezas);
    for (const QString& pieza : piezas)
        linea(pieza);
}

PaquetesEntrega::PaquetesEntrega(Paquete paquete)
    : paquete_(std::move(paquete)), porLinea_([this](QStringView linea) { Linea(linea); })
{
}

void PaquetesEntrega::Agrega(std::string_view bytes)
{
    lineas_.Agrega(bytes, porLinea_);
}

void PaquetesEntrega::Termina()
{
    lineas_.Termina(porLinea_);
}

void PaquetesEntrega::Linea(QStringView linea)
{
    if (cabecera_) {
        cabecera_ = false;
        return;
    }
    // The GTIN keeps its padding to 14 characters; only the serial loses trailing blanks.
    paquete_({Columnas(linea, kInicioGtin, kLargoGtin),
              platform::SinBlancosFinales(Columnas(linea, kInicioSerial, kLargoSerial))});
}

QStringList LineasDeEntrega(const QByteArray& contenido)
{
    QStringList lineas;
    const LineasEntrega::Linea agrega = [&lineas](QStringView linea) { lineas << linea.toString(); };
    LineasEntrega lector;
    lector.Agrega(std::string_view(contenido.constData(), size_t(contenido.size())), agrega);
    lector.Termina(agrega);
    return lineas;
}

std::vector<PaqueteEntregado> PaquetesDeEntrega(const QByteArray& contenido)
{
    std::vector<PaqueteEntregado> paquetes;
    PaquetesEntrega lector([&paquetes](const PaqueteEntregado& p) { paquetes.push_back(p); });
    lector.Agrega(std::string_view(contenido.constData(), size_t(contenido.size())));
    lector.Termina();
    return paquetes;
}

bool LeeEntrega(const QString& ruta, const PaquetesEntrega::Paquete& paquete, QString& motivo)
{
    const QFileInfo info(ruta);
    if (!info.exists()) {
        motivo = QStringLiteral("EL ARCHIVO NO EXISTE");
        return false;
    }
    if (!info.isFile()) {
        motivo = QStringLiteral("NO ES UN ARCHIVO DE DATOS");
        return false;
    }
    if (info.size() > kMaximoBytes) {
        motivo = QStringLiteral("EL ARCHIVO ES DEMASIADO GRANDE");
        return false;
    }
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::ReadOnly)) {
        motivo = archivo.errorString();
        return false;
    }
    // In blocks, line by line: only the line being read is kept, and a file that grows while it is
    // read still stops at the limit.
    PaquetesEntrega lector(paquete);
    std::array<char, 64 * 1024> bloque;
    qint64 total = 0;
    for (;;) {
        const qint64 leidos = archivo.read(bloque.data(), qint64(bloque.size()));
        if (leidos < 0) {
            motivo = archivo.errorString();
            return false;
        }
        if (leidos == 0)
            break;
        total += leidos;
        if (total > kMaximoBytes) {
            motivo = QStringLiteral("EL ARCHIVO ES DEMASIADO GRANDE");
            return false;
        }
        lector.Agrega(std::string_view(bloque.data(), size_t(leidos)));
    }
    // Hands over the last line when the file does not end with a line break; it is not reached
    // after a failure.
    lector.Termina();
    return true;
}

} // namespace reception
