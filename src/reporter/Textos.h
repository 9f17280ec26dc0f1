#pragma once
#include "service/SendFailure.h"

#include <QString>

namespace reporter {

// Texts bristane shows and writes, byte for byte.
inline const QString kTituloErrorInternet = QStringLiteral(" ERROR DE INTERNET");
// The send-failure alert: the connection message, or the cause of a request refused before posting.
inline QString TextoFallaEnvio(const service::Reply& falla)
{
    return QString::fromStdString(service::SendFailureText(falla, service::kSinConexionBristane));
}
inline const QString kMsgErrorInternet = TextoFallaEnvio({});
// A request that was never posted (it did not load as XML): its error text names the cause.
inline const QString kPrefijoNoEnviada = QStringLiteral("SOLICITUD NO ENVIADA: ");
inline const QString kErrorConexion = QStringLiteral("ERROR EN LA CONEXION A INTERNET O SERVIDOR CON PROBLEMAS");
inline const QString kDispensadoOk = QStringLiteral("PRODUCTO DISPENSADO OK!");
inline const QString kTituloErrores = QStringLiteral("ERRORES RECIBIDOS");
inline const QString kCierreErrores = QStringLiteral(
    "ESTA/S OPERACION/ES SE HAN AGREGADO A OPERACIONES DE TRAZA POSTERIOR PARA PODER\r\n"
    "SER CORREGIDA Y REPROCESADA POSTERIORMENTE USANDO LA OPCION \"VENTAS\"\r\n"
    "DE LA HERRAMIENTA \"QUORVANE.EXE\" \r\n");
inline const QString kTituloAviso = QStringLiteral("AVISO");
inline const QString kMsgFinalizado = QStringLiteral("PROCESO DE TRAZA FINALIZADO...\r\nAHORA PUEDE IMPRIMIR EL TICKET.  ");
inline const QString kCopiaRequest = QStringLiteral("SendVentasBri_Req.xml");
inline const QString kCopiaReply = QStringLiteral("SendVentasBri_Res.xml");

// Shown when an outcome could not be written to the back-office table, so it can be recorded by hand.
inline const QString kTituloSinRegistro = QStringLiteral("MXTRAZA NO DISPONIBLE");

// One entry of the refusal list.
inline QString EntradaError(const QString& cNroTran, const QString& gtin, const QString& numero_serial,
                            const QString& cMsgError)
{
    return QStringLiteral("NRO.TRANSACCION: ") + cNroTran + QStringLiteral(" GTIN: ") + gtin
        + QStringLiteral(" NRO.SERIE: ") + numero_serial + QStringLiteral("    ") + QStringLiteral("\r\n")
        + cMsgError + QStringLiteral("\r\n") + QString(55, u'.') + QStringLiteral("\r\n");
}

} // namespace reporter
