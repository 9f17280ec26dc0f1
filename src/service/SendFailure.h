#pragma once
#include "service/Exchange.h"

#include <string>
#include <string_view>

namespace service {

// A send-failure message as its caller words it (UTF-8): what opens it, the connection line, the
// advice that follows that line, and what closes it.
struct FailureMessage {
    std::string_view opening;
    std::string_view connection;
    std::string_view advice;
    std::string_view closing;
};

// The screens' message ("No Se Pudo Realizar la Traza...", " ERROR").
inline constexpr FailureMessage kSinConexionTraza{
    "No Se Pudo Realizar la Traza...\r\n\r\n", "Sin Conexión a Internet o Servidor con Problemas", "\r\nReintente...",
    ""};
// The stock query's message.
inline constexpr FailureMessage kSinConexionStock{
    "No Se Pudo Realizar la Consulta de Stock...\r\n\r\n", "Sin Conexión a Internet o Servidor con Problemas",
    "\r\nReintente...", ""};
// bristane's message (" ERROR DE INTERNET").
inline constexpr FailureMessage kSinConexionBristane{
    "ATENCION: No Se Pudo Realizar la Traza...\r\n", "Sin Conexion a Internet o Servidor con Problemas", "",
    "\r\n\r\nESTA OPERACION SE HA AGREGADO A OPERACIONES DE TRAZA POSTERIOR PARA PODER\r\n"
    "SER CORREGIDA Y REPROCESADA POSTERIORMENTE USANDO LA OPCION \"VENTAS\"\r\n"
    "DE LA HERRAMIENTA \"QUORVANE\" "};

// Put in place of the connection line when the request was refused before posting.
inline constexpr std::string_view kSolicitudNoEnviada = "La solicitud no se envió: ";

// The text shown for a send failure: the message whole where the transport failed or the reply
// could not be read; where the request was refused before posting (it does not load as XML), the
// connection line and its advice give way to kSolicitudNoEnviada and the cause.
std::string SendFailureText(const Reply& failure, const FailureMessage& message);

} // namespace service
