/*
 * Builds the fixed texts of the sales screen and its passes, all with \r\n line breaks, and keeps
 * aMensajes as a list indexed by record number minus one. Reads past the end of that list give an
 * empty text, and writes past it pad with empty texts first, so the list never needs to be sized
 * to the table.
 */
#include "tracing/VentasTextos.h"

namespace tracing {

bool PasaFiltroAceptacion(const QString& derror)
{
    return derror.startsWith(QLatin1String(kFiltroAceptacion), Qt::CaseSensitive);
}

// For ok 3 and errores 2: "SE PROCESARON 5 TRANSACCIONES", then the two counts, then the closing
// line asking to check the errors, which appears only because errores is not 0.
QString TextoResumen(int ok, int errores)
{
    QString texto = QStringLiteral("SE PROCESARON ") + QString::number(ok + errores)
        + QStringLiteral(" TRANSACCIONES      ") + QStringLiteral("\r\n\r\n")
        + QStringLiteral("TRANSACCIONES OK = ") + QString::number(ok) + QStringLiteral("\r\n")
        + QStringLiteral("TRANSACCIONES CON ERRORES = ") + QString::number(errores) + QStringLiteral("\r\n\r\n");
    if (errores != 0)
        texto += QStringLiteral("VERIFIQUE LOS ERRORES EN EL CUADRO INFERIOR   ");
    return texto;
}

QString MensajeRechazo(const QString& codigo, const QString& texto, const QString& segundo)
{
    return QStringLiteral("CODIGO DE TRANSACCION = ") + codigo + QStringLiteral("\r\n") + texto
        + QStringLiteral("\r\n") + segundo;
}

QString MensajeSinTransaccion(const QString& nrotran)
{
    return QStringLiteral("CODIGO DE TRANSACCION = ") + nrotran + QStringLiteral("\r\n")
        + QStringLiteral("Error en la Aceptación del Producto\r\n");
}

QString TextoCancelada(const QString& id, const QString& codigo)
{
    return QStringLiteral("SE CANCELO LA OPERACION NRO.") + id + QStringLiteral("       ") + QStringLiteral("\r\n")
        + QStringLiteral("CODIGO TRANSACCION: ") + codigo;
}

// Wider counts are not cut: 123456 stays 123456.
QString TextoCuenta(qint64 registros)
{
    return QString::number(registros).rightJustified(5, QLatin1Char('0'));
}

QString FechaEvento(const QDate& fecha)
{
    if (!fecha.isValid())
        return QStringLiteral("00/00/0");
    return QStringLiteral("%1/%2/%3")
        .arg(fecha.day(), 2, 10, QLatin1Char('0'))
        .arg(fecha.month(), 2, 10, QLatin1Char('0'))
        .arg(fecha.year());
}

// A record number of 0 or below also reads empty.
QString MensajeDe(const QStringList& mensajes, qint64 recno)
{
    if (recno < 1 || recno > mensajes.size())
        return {};
    return mensajes.at(recno - 1);
}

// For recno 4 in a list of 2, two empty texts are appended and then index 3 is set. A recno below
// 1 is ignored.
void GuardaMensaje(QStringList& mensajes, qint64 recno, const QString& texto)
{
    if (recno < 1)
        return;
    while (mensajes.size() < recno)
        mensajes.append(QString());
    mensajes[recno - 1] = texto;
}

} // namespace tracing
