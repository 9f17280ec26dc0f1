/*
 * Cancels one reported transaction after the user confirms. It connects, sends the cancellation
 * request with a copy of it, reports the service's answer, and writes a masked copy of the reply.
 * On the sales screen, an accepted cancellation also resets the selected MXTRAZA row under a timed
 * lock, and warns the user when the row stays locked. The wait cursor goes before the send-failure
 * alert, and the service objects are released before the grid is redrawn.
 */
#include "tracing/CancelaTrans.h"

#include "kit/ListControl.h"
#include "kit/ListTableModel.h"
#include "shell/KitAlert.h"
#include "service/Copies.h"
#include "service/Exchange.h"
#include "service/XmlGet.h"
#include "shell/AppState.h"
#include "mxtraza/MxTraza.h"
#include "tables/Table.h"
#include "kit/Busy.h"
#include "kit/MessageBoxes.h"
#include "tracing/CancelaRequest.h"
#include "tracing/FilasSinRegistrar.h"
#include "tracing/VentasTextos.h"

#include <QDir>

namespace tracing {

namespace mx = mxtraza;

namespace {

// The current row of the sales grid back to a sale never sent. False when another program keeps
// the row locked.
bool RestableceFila(VentasPantalla& ventas, qint64 recno)
{
    tables::Table& t = *ventas.mxtraza;
    t.GoTo(static_cast<uint32_t>(recno));
    if (!BloqueaFila(t, ventas.plazoBloqueo))
        return false;
    // NROTRAN goes back to ten blanks and every status flag is cleared.
    t.Put(mx::kNroTran, QString(10, QLatin1Char(' ')));
    t.Put(mx::kProcesada, false);
    t.Put(mx::kError, false);
    t.Put(mx::kFlag, false);
    t.Put(mx::kDError, QString());
    t.Commit();
    t.UnlockAll();
    if (ventas.listado) {
        if (kit::ListTableModel* modelo = ventas.listado->tableModel())
            modelo->forgetRecord(t.RecNo());
        ventas.listado->viewport()->update();
    }
    return true;
}

void RedibujaGrid()
{
    if (QWidget* grid = shell::App().oListado) {
        if (auto* lista = qobject_cast<kit::ListControl*>(grid))
            lista->viewport()->update();
        grid->update();
        grid->setFocus();
    }
}

} // namespace

std::optional<bool> CancelaTrans(const QString& idTransaccion, const QString& gtin, const QString& serie, int modo,
                                 VentasPantalla* ventas)
{
    // Declining returns before anything connects, so nullopt means nothing was sent.
    if (!kit::AskYesNo(QStringLiteral("ESTA SEGURO DE CANCELAR ESTA TRANSACCION..?"),
                      QStringLiteral("Por favor responda...")))
        return std::nullopt;

    service::ServiceObjects objetos;
    if (!shell::Conectar(objetos))
        return false;

    // Held in an optional so the cursor can be dropped before the failure alert.
    std::optional<kit::WaitCursor> espera(std::in_place);
    const service::ServiceAccount cuenta = shell::App().Cuenta();
    const std::string cXml = RequestCancelacion(cuenta, idTransaccion.toStdString(), gtin.toStdString(),
                                                serie.toStdString());
    shell::App().cXml = QString::fromStdString(cXml);
    const QString carpeta = ventas && !ventas->carpetaCopias.isEmpty() ? ventas->carpetaCopias : QDir::currentPath();
    // No reply collector is given; the reply copy is written separately at the end, after masking.
    const service::CopyRule copias{carpeta.toStdString(), kCopiaCancelaReq, {}, nullptr, {}};

    const service::Reply reply = service::Exchange(objetos, cuenta, kOpCancelacion, cXml, copias);
    if (reply.outcome == service::Outcome::SendFailure) {
        espera.reset();
        objetos.Release();
        shell::MuestraFallaEnvio(reply);
        return false;
    }

    const bool aceptada = reply.outcome == service::Outcome::Answer && service::ResultadoIsTrue(reply.text);
    if (!aceptada) {
        // Only an error reply has text to show. Other unaccepted outcomes leave the ERROR: line
        // empty.
        const QString texto = reply.outcome == service::Outcome::ErrorReply
            ? QString::fromStdString(reply.errorText) : QString();
        kit::ShowStop(QStringLiteral("OCURRIO UN ERROR DURANTE EL PROCESO...\r\nNO SE PUDO CANCELAR LA TRANSACCION!\r\nERROR:")
                 + texto,
             QStringLiteral("ERROR DE PROCESO"));
    } else {
        kit::ShowInformation(TextoCancelada(idTransaccion,
                               QString::fromStdString(service::XmlGet("codigoTransaccion", reply.text))),
                QStringLiteral("RESPUESTA: TRANSACCION APROBADA"));
        // Outside mode 1, or without the table or grid, recno stays 0 and no row changes.
        const qint64 recno = modo == 1 && ventas && ventas->mxtraza && ventas->listado
            ? ventas->listado->currentRecord() : 0;
        if (recno > 0 && !RestableceFila(*ventas, recno))
            AvisaFilasSinRegistrar({{recno, gtin, serie, QStringLiteral("TRANSACCION CANCELADA")}},
                                   Resguardo::Servicio);
    }

    // Runs for every outcome except a send failure, which returned earlier.
    service::WriteCopy(carpeta.toStdString(), kCopiaCancelaRes, service::MaskPasswords(reply.text, kOpCancelacion));
    espera.reset();
    objetos.Release();
    // RedibujaGrid uses the app's oListado, not ventas->listado.
    RedibujaGrid();
    return true;
}

} // namespace tracing
