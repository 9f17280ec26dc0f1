/*
 * Handles the sales screen's acceptance button, which works in two presses. The first press warns
 * the user, empties the message list, narrows MXTRAZA to rows whose error text passes the
 * acceptance filter, and sets lFiltro. Each later press drives a LoteVentas batch. For every
 * ticked row it asks the service for the unit's unconfirmed transaction, confirms the id returned,
 * and records the outcome in the row, or in the row's message when the row stays locked. The
 * shared app state carries the last request XML, the error text and the messages between these
 * steps.
 */
#include "tracing/AceptaRechazados.h"

#include "service/Exchange.h"
#include "service/TransaccionesRequests.h"
#include "service/XmlGet.h"
#include "shell/AppState.h"
#include "mxtraza/MxTraza.h"
#include "tables/Table.h"
#include "tracing/LoteVentas.h"
#include "kit/MessageBoxes.h"
#include "tracing/VentasTextos.h"

namespace tracing {

namespace mx = mxtraza;

namespace {

const char kAvisoPrimera[] =
    "Al presionar este botón se mostrarán en pantalla sólo los Productos   \r\n"
    "que necesiten ser ACEPTADOS antes de poder ser Trazados como dispensados.   \r\n"
    "Una vez Filtrado el archivo, Seleccione los productos a trazar y Presione   \r\n"
    "Nuevamente el botón para efectuar el Proceso de Aceptación.\r\n\r\n"
    "El botón de la derecha permite Deshacer el Filtro y Terminar el Proceso.";

// Only the rows refused for an unconfirmed reception stay in view.
void PoneFiltroAceptacion(tables::Table& tabla)
{
    tabla.SetFilter([](const tables::Table& t) { return PasaFiltroAceptacion(t.Text(mx::kDError)); });
}

bool PrimeraPulsacion(VentasPantalla& pantalla)
{
    shell::AppState& app = shell::App();
    kit::ShowAlert(QString::fromUtf8(kAvisoPrimera), QStringLiteral("ATENCION..."));
    const int filas = FilasGrid(pantalla);
    app.aMensajes.clear();
    for (int i = 0; i < filas; ++i)
        app.aMensajes.append(QString());
    PoneFiltroAceptacion(*pantalla.mxtraza);
    pantalla.mxtraza->GoTop();
    app.lFiltro = true;
    GridAlPrincipio(pantalla);
    return true;
}

// The outcome of a ticked row whose fields change.
struct Escritura {
    QString derror;
    bool error = false;
};

void Escribe(tables::Table& t, const Escritura& e)
{
    t.Put(mx::kDError, e.derror);
    t.Put(mx::kError, e.error);
    // PROCESADA is cleared whatever the outcome.
    t.Put(mx::kProcesada, false);
}

service::ConsultaNoConfirmadas ConsultaDeFila(const tables::Table& t, const shell::AppState& app)
{
    service::ConsultaNoConfirmadas consulta;
    consulta.arg5 = app.cGlnPropio.trimmed().toStdString();
    consulta.arg6 = t.Text(mx::kGtin).trimmed().toStdString();
    consulta.arg18 = t.Text(mx::kNroSerie).trimmed().toStdString();
    consulta.arg19 = "1";
    consulta.arg21 = "10";
    return consulta;
}

} // namespace

bool AceptaRechazados(VentasPantalla& pantalla)
{
    shell::AppState& app = shell::App();
    tables::Table& t = *pantalla.mxtraza;
    // Recorre walks from the current row to the end, so the batch must start at the top of the
    // filtered view.
    t.GoTop();
    if (!app.lFiltro)
        return PrimeraPulsacion(pantalla);

    LoteVentas lote(pantalla);
    if (!lote.Conecta())
        return false;
    lote.Empieza(FilasGrid(pantalla));

    const service::ServiceAccount& cuenta = lote.Cuenta();
    // Both rules collect replies into the batch for EscribeRespuestas. Only the confirmation
    // request has its own copy name.
    const service::CopyRule copiaConsulta = lote.Copias("");
    const service::CopyRule copiaConfirma = lote.Copias(kCopiaAceptaReq);
    // The outcome is written into the row; when another program keeps it, it stays in the row's message.
    auto registra = [&](qint64 recno, const Escritura& e, const QString& mensaje) {
        // With no separate message, the error text is what gets kept if the row can't be locked.
        // For example, a confirmed row falls back to kDerrorAceptadoOk.
        const QString resultado = mensaje.isEmpty() ? e.derror : mensaje;
        if (!lote.Registra(recno, [&e](tables::Table& fila) { Escribe(fila, e); }, resultado))
            GuardaMensaje(app.aMensajes, recno, resultado);
    };

    const bool completo = lote.Recorre([&](qint64 recno) {
        const std::string cXmlConsulta = service::RequestGetTransaccionesNoConfirmadas(cuenta, ConsultaDeFila(t, app));
        app.cXml = QString::fromStdString(cXmlConsulta);
        const service::Reply rc = service::Exchange(lote.Objetos(), cuenta, service::kOpGetTransaccionesNoConfirmadas,
                                                    cXmlConsulta, copiaConsulta);
        // A send failure ends the whole run. FallaEnvio returns false after its alert, which stops
        // Recorre, so the closing steps below are skipped.
        if (rc.outcome == service::Outcome::SendFailure)
            return lote.FallaEnvio(rc);
        app.cMsgError = QString::fromStdString(rc.errorText);
        const QString nrotran = t.Text(mx::kNroTran);

        // A service error leaves the row's fields untouched. It only counts as a failure and puts
        // the rejection text in the row's message.
        if (rc.outcome == service::Outcome::ErrorReply) {
            lote.Anota(false);
            GuardaMensaje(app.aMensajes, recno,
                          MensajeRechazo(nrotran, app.cMsgError,
                                         QString::fromStdString(service::SecondDError(rc.text))));
            return true;
        }

        const std::string id = service::XmlGet("_id_transaccion", rc.text);
        // Without an id there is nothing to confirm, so the row is counted as failed and marked
        // with the no-reception error.
        if (service::IsBlank(id)) {
            lote.Anota(false);
            const QString mensaje = MensajeSinTransaccion(nrotran);
            GuardaMensaje(app.aMensajes, recno, mensaje);
            registra(recno, {QString::fromLatin1(kDerrorSinRecepcion), true}, mensaje);
            return true;
        }

        const std::string cXmlConfirma =
            service::RequestSendConfirmaTransacc(cuenta, app.cFechaHoy.toStdString(), id);
        app.cXml = QString::fromStdString(cXmlConfirma);
        const service::Reply rf =
            service::Exchange(lote.Objetos(), cuenta, service::kOpSendConfirmaTransacc, cXmlConfirma, copiaConfirma);
        if (rf.outcome == service::Outcome::SendFailure)
            return lote.FallaEnvio(rf);
        // Only an answer whose result is true counts. An error reply to the confirmation is
        // written as a refused acceptance.
        const bool aceptada = rf.outcome == service::Outcome::Answer && service::ResultadoIsTrue(rf.text);
        lote.Anota(aceptada);
        registra(recno,
                 aceptada ? Escritura{QString::fromLatin1(kDerrorAceptadoOk), false}
                          : Escritura{QString::fromLatin1(kDerrorAceptacionRechazada), true},
                 {});
        return true;
    });
    if (!completo)
        return false;

    // Reached only when no send failed; the collected replies go to one copy file before the
    // summary.
    lote.EscribeRespuestas(kCopiaAceptaRes);
    if (pantalla.refrescaControles)
        pantalla.refrescaControles();
    pantalla.medidor.MoveNow(0);
    lote.SueltaObjetos();
    lote.Resumen();
    GridAlPrincipio(pantalla);
    lote.QuitaEspera();
    return true;
}

} // namespace tracing
