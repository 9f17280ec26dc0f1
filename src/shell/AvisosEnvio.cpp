/*
 * Builds the send-failure alert. When the reply marks the request as refused before posting, its
 * detail is named as the cause; otherwise the fixed no-connection text is shown.
 */
#include "shell/AvisosEnvio.h"

#include "kit/MessageBoxes.h"
#include "service/Exchange.h"

namespace shell {

QString TextoSolicitudNoEnviada(const QString& causa)
{
    return QStringLiteral("No Se Pudo Realizar la Traza...\r\n\r\nLa solicitud no se envió: ") + causa;
}

void MuestraFallaEnvio(const service::Reply& falla)
{
    const QString texto = falla.requestRefused ? TextoSolicitudNoEnviada(QString::fromStdString(falla.detail))
                                               : QString::fromUtf8(kSinConexion);
    kit::ShowAlert(texto, QString::fromLatin1(kTituloError));
}

} // namespace shell
