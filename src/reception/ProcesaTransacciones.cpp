#include "reception/ProcesaTransacciones.h"

#include "kit/Busy.h"
#include "kit/ListArrayModel.h"
#include "kit/MessageBoxes.h"
#include "reception/FilaPendiente.h"
#include "service/Copies.h"
#include "service/Exchange.h"
#include "shell/KitAlert.h"
#include "service/TransaccionesRequests.h"
#include "service/XmlGet.h"
#include "tracing/VentasTextos.h"

#include <optional>

namespace reception {

namespace {

// The row's outcome: the refusal into column 7, or the confirmation number into column 17.
void AnotaRespuesta(kit::ListArrayModel& modelo, int fila, const service::Reply& reply)
{
    if (reply.outcome == service::Outcome::ErrorReply) {
        modelo.setCell(fila, kPendMedicamento, QStringLiteral("*") + QString::fromStdString(reply.errorText).toLower());
        return;
    }
    const std::string asociada = service::XmlGet("id_transac_asociada", reply.text);
    modelo.setCell(fila, kPendConfirmacion,
                   service::IsBlank(asociada) ? QStringLiteral("ALERTADA") : QString::fromStdString(asociada));
}

} // namespace

bool ProcesaTransacciones(ConsultaPantalla& p)
{
    service::ServiceObjects objetos;
    if (!shell::Conectar(objetos) || !p.modelo)
        return false;

    shell::AppState& app = shell::App();
    kit::ListArrayModel& modelo = *p.modelo;
    std::optional<kit::WaitCursor> espera(std::in_place);
    RangoMedidor(p, modelo.rowCount());
    if (p.listado)
        p.listado->goTop();

    const service::ServiceAccount cuenta = app.Cuenta();
    const std::string cFechaHoy = app.cFechaHoy.toStdString();
    std::string respuestas;
    const std::string carpeta = p.carpetaCopias.toStdString();
    const service::CopyRule copias{carpeta, kCopiaProcesaReq, {}, &respuestas, "\r\n"};

    for (int fila = 0; fila < modelo.rowCount(); ++fila) {
        MueveMedidor(p, fila + 1);
        const bool confirma = modelo.cell(fila, kPendConfirmar).toBool();
        if (!confirma && !modelo.cell(fila, kPendAlertar).toBool())
            continue;
        const std::string id = modelo.cell(fila, kPendIdTransaccion).toString().toStdString();
        const std::string cXml = confirma ? service::RequestSendConfirmaTransacc(cuenta, cFechaHoy, id)
                                          : service::RequestSendAlertaTransacc(cuenta, id);
        app.cXml = QString::fromStdString(cXml);
        const service::Reply reply = service::Exchange(
            objetos, cuenta, confirma ? service::kOpSendConfirmaTransacc : service::kOpSendAlertaTransacc, cXml, copias);
        if (reply.outcome == service::Outcome::SendFailure) {
            espera.reset();
            if (p.medidor)
                p.medidor->setValue(fila + 1);
            kit::ShowAlert(QString::fromUtf8(tracing::kSinConexion), QString::fromLatin1(tracing::kTituloError));
            return false;
        }
        AnotaRespuesta(modelo, fila, reply);
    }

    if (!respuestas.empty())
        service::WriteCopy(carpeta, kCopiaProcesaRes, respuestas);
    espera.reset();
    MedidorA(p, 0);
    ListaAlPrincipio(p);
    objetos.Release();
    kit::ShowInformation(QStringLiteral("PROCESO FINALIZADO..."), QStringLiteral(" INFO"));
    return true;
}

} // namespace reception
