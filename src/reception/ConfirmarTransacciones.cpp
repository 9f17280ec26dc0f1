#include "reception/ConfirmarTransacciones.h"

#include "kit/ListArrayModel.h"
#include "kit/MessageBoxes.h"
#include "reception/FilaRecepcion.h"
#include "reception/RecepcionTextos.h"
#include "service/Exchange.h"
#include "service/TransaccionesRequests.h"
#include "service/XmlGet.h"
#include "shell/AppState.h"


namespace reception {

namespace {

// The request answering a ticked row (confirmation before alert), with its operation; none for a
// row without a tick.
struct Respuesta {
    const char* operacion = nullptr;
    std::string cXml;
};

Respuesta RespuestaDeFila(const shell::AppState& app, const service::ServiceAccount& cuenta, const shell::Fila& fila)
{
    const std::string id = fila.at(kIdTransaccion).toString().toStdString();
    if (fila.at(kConfirmar).toBool())
        return {service::kOpSendConfirmaTransacc,
                service::RequestSendConfirmaTransacc(cuenta, app.cFechaHoy.toStdString(), id)};
    if (fila.at(kAlertar).toBool())
        return {service::kOpSendAlertaTransacc, service::RequestSendAlertaTransacc(cuenta, id)};
    return {};
}

void AnotaRespuesta(kit::ListArrayModel& filas, int n, const service::Reply& reply)
{
    if (reply.outcome == service::Outcome::ErrorReply) {
        filas.setCell(n, kMedicamento, QStringLiteral("*") + QString::fromStdString(reply.errorText).toLower());
        return;
    }
    const std::string asociada = service::XmlGet("id_transac_asociada", reply.text);
    if (!service::IsBlank(asociada))
        filas.setCell(n, kIdTransacAsociada, QString::fromStdString(asociada));
}

} // namespace

bool ConfirmarTransacciones(RecepcionPantalla& pantalla)
{
    Pasada pasada(pantalla);
    if (!pasada.Empieza())
        return false;

    shell::AppState& app = shell::App();
    kit::ListArrayModel& filas = *pantalla.filas;
    pasada.Barra().Rango(filas.rowCount());

    const service::ServiceAccount cuenta = app.Cuenta();
    std::string respuestas;
    const service::CopyRule copias{pasada.Carpeta(), kCopiaRespuestaReq, {}, &respuestas, "\r\n"};
    for (int n = 0; n < filas.rowCount(); ++n) {
        pasada.Barra().Pon(n + 1);
        const Respuesta respuesta = RespuestaDeFila(app, cuenta, filas.row(n));
        if (!respuesta.operacion)
            continue;
        app.cXml = QString::fromStdString(respuesta.cXml);
        const service::Reply reply =
            service::Exchange(pasada.Objetos(), cuenta, respuesta.operacion, respuesta.cXml, copias);
        if (reply.outcome == service::Outcome::SendFailure) {
            pasada.FallaEnvio();
            return false;
        }
        AnotaRespuesta(filas, n, reply);
    }

    pasada.Termina(kCopiaRespuestaRes, respuestas);
    kit::ShowInformation(QStringLiteral("PROCESO FINALIZADO..."), QStringLiteral(" INFORMACION"));
    return true;
}

} // namespace reception
