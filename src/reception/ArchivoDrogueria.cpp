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
    do {
        QString pieza;
        int columna = 0;
        qsizetype corteFuente = -1; // where the next piece starts after a wrap at a blank
        qsizetype corteLargo = 0;   // the piece's length up to and including that blank
        qsizetype i = desde;
        for (; i < linea.size(); ++i) {
            const QChar c = linea.at(i);
            const int ancho = c == QLatin1Char('\t') ? kTabulador - columna % kTabulador : 1;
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
        if (i < linea.size() && corteFuente > desde) {
            pieza.truncate(corteLargo);
            i = corteFuente;
        }
        piezas << pieza;
        desde = i;
    } while (desde < linea.size());
}

QString Columnas(const QString& linea, qsizetype inicio, qsizetype largo)
{
    return linea.mid(inicio, largo).leftJustified(largo, QLatin1Char(' '));
}

} // namespace

QStringList LineasDeEntrega(const QByteArray& contenido)
{
    const std::string utf8 = platform::Cp1252ToUtf8(std::string_view(contenido.constData(), size_t(contenido.size())));
    const QString texto = QString::fromStdString(utf8);
    qsizetype inicio = 0;
    while (inicio < texto.size()
           && (EsBlanco(texto.at(inicio)) || texto.at(inicio) == QLatin1Char('\r') || texto.at(inicio) == QLatin1Char('\n')))
        ++inicio;

    QStringList lineas;
    const QStringView resto = QStringView(texto).mid(inicio);
    qsizetype desde = 0;
    while (desde < resto.size()) {
        qsizetype fin = resto.indexOf(QLatin1Char('\n'), desde);
        const qsizetype siguiente = fin < 0 ? resto.size() : fin + 1;
        if (fin < 0)
            fin = resto.size();
        else if (fin > desde && resto.at(fin - 1) == QLatin1Char('\r'))
            --fin;
        Envuelve(resto.mid(desde, fin - desde), lineas);
        desde = siguiente;
    }
    return lineas;
}

std::vector<PaqueteEntregado> PaquetesDeEntrega(const QByteArray& contenido)
{
    const QStringList lineas = LineasDeEntrega(contenido);
    std::vector<PaqueteEntregado> paquetes;
    paquetes.reserve(size_t(std::max<qsizetype>(lineas.size() - 1, 0)));
    for (qsizetype n = 1; n < lineas.size(); ++n) {
        paquetes.push_back({Columnas(lineas.at(n), kInicioGtin, kLargoGtin),
                            platform::SinBlancosFinales(Columnas(lineas.at(n), kInicioSerial, kLargoSerial))});
    }
    return paquetes;
}

bool LeeArchivoEntrega(const QString& ruta, QByteArray& contenido, QString& motivo)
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
    // In blocks, so that a small file costs no large buffer and a file that grows while it is read
    // still stops at the limit.
    contenido.clear();
    std::array<char, 64 * 1024> bloque;
    for (;;) {
        const qint64 leidos = archivo.read(bloque.data(), qint64(bloque.size()));
        if (leidos < 0) {
            motivo = archivo.errorString();
            return false;
        }
        if (leidos == 0)
            break;
        contenido.append(bloque.data(), qsizetype(leidos));
        if (contenido.size() > kMaximoBytes) {
            motivo = QStringLiteral("EL ARCHIVO ES DEMASIADO GRANDE");
            return false;
        }
    }
    return true;
}

} // namespace reception
