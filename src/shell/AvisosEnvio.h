#pragma once
// The alert every screen shows when a request could not be sent, and its texts.
#include <QString>

namespace service { struct Reply; }

namespace shell {

// The send-failure alert (UTF-8) and its title.
inline constexpr char kSinConexion[] =
    "No Se Pudo Realizar la Traza...\r\n\r\nSin Conexión a Internet o Servidor con Problemas\r\nReintente...";
inline constexpr char kTituloError[] = " ERROR";

// The send-failure alert for a request that was never posted (it did not load as XML): names
// the cause in place of the connection.
QString TextoSolicitudNoEnviada(const QString& causa);

// The send-failure alert of `falla`: the cause when the request was never posted, else the lost
// connection.
void MuestraFallaEnvio(const service::Reply& falla);

} // namespace shell
