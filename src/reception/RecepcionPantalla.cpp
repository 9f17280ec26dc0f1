/*
 * Shared steps for passes of requests over the reception list. A Pasada owns the service objects,
 * the wait cursor and the bar, and it is used in this order: Empieza, then Recorre, then Termina
 * on success, or Corta or FallaEnvio when a row stops the pass. RespondeFilas is the answer pass,
 * and ListaAlPrincipio returns the list to its first row once a pass ends.
 */
#include "reception/RecepcionPantalla.h"

#include "kit/Busy.h"
#include "kit/ListArrayModel.h"
#include "kit/ListControl.h"
#include "kit/MessageBoxes.h"
#include "service/Copies.h"
#include "service/Exchange.h"
#include "service/TransaccionesRequests.h"
#include "shell/KitAlert.h"
#include "service/XmlGet.h"
#include "shell/AppState.h"

#include <algorithm>

namespace reception {

void ListaAlPrincipio(RecepcionPantalla& pantalla)
{
    // The pointer is null once the list control has been destroyed, and then nothing is done.
    if (!pantalla.listado)
        return;
    pantalla.listado->refresh();
    pantalla.listado->goTop();
    pantalla.listado->viewport()->update();
    pantalla.listado->setFocus();
}

bool Pasada::Empieza()
{
    // The cursor is shown only after the objects are made, so a failed connection leaves no cursor
    // to restore.
    if (!shell::Conectar(objetos_))
        return false;
    espera_.emplace();
    if (pantalla_.listado)
        pantalla_.listado->goTop();
    return true;
}

void Pasada::Corta()
{
    // The bar is shown where it stands before anything is released, so the user sees how far the
    // pass got.
    medidor_.Show();
    espera_.reset();
    objetos_.Release();
}

bool Pasada::Recorre(int filas, const std::function<bool(int n)>& fila)
{
    for (int n = 0; n < filas; ++n) {
        // The first false ends the walk; later rows are not visited.
        if (!fila(n))
            return false;
    }
    return true;
}

void Pasada::FallaEnvio(const service::Reply& falla)
{
    Corta();
    shell::MuestraFallaEnvio(falla);
}

void Pasada::Termina(const char* copia, const std::string& texto)
{
    // An empty text leaves any earlier copy as it was.
    if (!texto.empty())
        service::WriteCopy(Carpeta(), copia, texto);
    espera_.reset();
    medidor_.MoveNow(0);
    ListaAlPrincipio(pantalla_);
    objetos_.Release();
}

bool RespondeFilas(Pasada& pasada, const ColumnasRespuesta& columnas, const char* copiaPedido,
                   const char* copiaRespuestas,
                   const std::function<void(kit::ListArrayModel&, int n, const std::string& asociada)>& anota)
{
    shell::AppState& app = shell::App();
    kit::ListArrayModel& filas = *pasada.Filas();
    // The range is the row count and each row moves the bar to n + 1, so row 0 shows 1 and the
    // last row fills the bar.
    pasada.Barra().SetRange(filas.rowCount());
    const service::ServiceAccount cuenta = app.Cuenta();
    const std::string cFechaHoy = app.cFechaHoy.toStdString();
    std::string respuestas;
    const service::CopyRule copias{pasada.Carpeta(), copiaPedido, {}, &respuestas, "\r\n"};
    const bool completa = pasada.Recorre(filas.rowCount(), [&](int n) {
        pasada.Barra().Move(n + 1);
        const bool confirma = filas.cell(n, columnas.confirmar).toBool();
        // A row that is neither ticked to confirm nor to alert is skipped but still moves the bar.
        // When both are ticked, the confirmation is sent.
        if (!confirma && !filas.cell(n, columnas.alertar).toBool())
            return true;
        const std::string id = filas.cell(n, columnas.id).toString().toStdString();
        // A confirmation carries today's date from the application state; an alert carries only
        // the id.
        const std::string cXml = confirma ? service::RequestSendConfirmaTransacc(cuenta, cFechaHoy, id)
                                          : service::RequestSendAlertaTransacc(cuenta, id);
        app.cXml = QString::fromStdString(cXml);
        const service::Reply reply = service::Exchange(
            pasada.Objetos(), cuenta, confirma ? service::kOpSendConfirmaTransacc : service::kOpSendAlertaTransacc,
            cXml, copias);
        if (reply.outcome == service::Outcome::SendFailure) {
            pasada.FallaEnvio(reply);
            return false;
        }
        // Example: an error text "ERROR X" becomes "*error x" in the medicamento column, and the
        // pass goes on to the next row.
        if (reply.outcome == service::Outcome::ErrorReply)
            filas.setCell(n, columnas.medicamento,
                          QStringLiteral("*") + QString::fromStdString(reply.errorText).toLower());
        else
            anota(filas, n, service::XmlGet("id_transac_asociada", reply.text));
        return true;
    });
    // After a send failure FallaEnvio has already ended the pass, so Termina runs only when every
    // row was handled.
    if (completa)
        pasada.Termina(copiaRespuestas, respuestas);
    return completa;
}

} // namespace reception
