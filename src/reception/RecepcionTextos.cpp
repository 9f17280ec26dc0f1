/*
 * Texts for the reception look-up: the summary shown at the end and the report line for a row that
 * was not found.
 */
#include "reception/RecepcionTextos.h"

#include <QStringList>

namespace reception {

QString ResumenConsulta(int encontradas)
{
    // The count is padded to five digits, so 7 gives "00007"; a longer number is kept whole.
    const QStringList lineas{
        QStringLiteral("HAY ") + QString::number(encontradas).rightJustified(5, QLatin1Char('0'))
            + QStringLiteral(" TRANSACCION/NES QUE NECESITAN SER CONFIRMADAS..."),
        QString(),
        QStringLiteral("LAS QUE ESTAN TILDADAS SON LAS QUE SERAN INFORMADAS."),
        QStringLiteral("SI POR ALGUN MOTIVO DESEA DEJAR ALGUNA SIN INFORMAR SOLO DESMARQUELA CON"),
        QStringLiteral("DOBLE CLICK EN LA PRIMERA COLUMNA."),
        QString(),
        QStringLiteral("SI DESEA \"ALERTAR\" ALGUNA DE LAS TRANSACCIONES MARQUE LA SEGUNDA COLUMNA."),
        QStringLiteral("PARA CONCRETAR LA ACEPTACION HAGA CLICK SOBRE EL BOTON \"Aceptar Transacciones\""),
    };
    // The lines are joined with CRLF, and each empty entry becomes a blank line in the box.
    return lineas.join(QStringLiteral("\r\n"));
}

QString LineaNoEncontrada(int n)
{
    // n is the row's 1-based position as the caller passes it, so 3 gives "UBICACION: 3
    // TRANSACCION NO ENCONTRADA".
    return QStringLiteral("UBICACION: ") + QString::number(n) + QStringLiteral(" TRANSACCION NO ENCONTRADA");
}

} // namespace reception
