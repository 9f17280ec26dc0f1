/*
 * Reports each ticked row of MXTRAZA as a dispensed sale through LoteVentas. For each row
 * VentaDeFila copies its values into the application state and the sale, EnviaDispensacion sends
 * it, Juzga turns the reply into a Resultado, and Registra writes that into the row under its
 * lock. After a full pass the request and reply copies are kept, reported rows are deleted, and
 * the screen, cursor, objects and summary are put back in that order. A send failure leaves
 * mid-walk through LoteVentas::FallaEnvio and skips the whole end.
 */
#include "tracing/SendVentas.h"

#include "service/Dispensacion.h"
#include "service/XmlGet.h"
#include "shell/AppState.h"
#include "mxtraza/MxTraza.h"
#include "tables/Table.h"
#include "tracing/LoteVentas.h"
#include "tracing/VentasTextos.h"

#include <vector>

namespace tracing {

namespace mx = mxtraza;

namespace {

// The row's values through the request values named after their elements, then the sale.
service::VentaDispensada VentaDeFila(const tables::Table& t, shell::AppState& app)
{
    // The state is filled first and the sale then built from it, so both hold the same trimmed
    // text; the origin is always cGlnPropio, never a value from the row.
    app.numero_serial = t.Text(mx::kNroSerie).trimmed();
    app.f_evento = FechaEvento(t.Date(mx::kFechaOp));
    app.gln_origen = app.cGlnPropio;
    app.gtin = t.Text(mx::kGtin).trimmed();
    app.h_evento = t.Text(mx::kHora).trimmed();
    app.id_obra_social = t.Text(mx::kCodOs).trimmed();
    app.n_factura = t.Text(mx::kNroTick).trimmed();
    app.nro_Asociado = t.Text(mx::kNroAf).trimmed();

    service::VentaDispensada v;
    v.numero_serial = app.numero_serial.toStdString();
    v.f_evento = app.f_evento.toStdString();
    v.gln_origen = app.gln_origen.toStdString();
    v.gtin = app.gtin.toStdString();
    v.h_evento = app.h_evento.toStdString();
    v.id_obra_social = app.id_obra_social.toStdString();
    v.n_factura = app.n_factura.toStdString();
    v.nro_asociado = app.nro_Asociado.toStdString();
    v.fechaHoy = app.cFechaHoy.toStdString();
    return v;
}

struct Resultado {
    bool exito = false;
    QString codigo;
    QString derror;
    QString mensaje;
};

Resultado Juzga(const service::Reply& reply)
{
    const service::JuicioDispensacion juicio = service::JuzgaDispensacion(reply);
    Resultado r;
    r.codigo = QString::fromStdString(juicio.codigo);
    r.exito = juicio.informada;
    // A reported sale gets the fixed OK texts; otherwise the error text and a message
    // MensajeRechazo builds from the code, that text and the reply's second error text.
    if (r.exito) {
        r.derror = QString::fromLatin1(kDerrorDispensadoOk);
        r.mensaje = QString::fromLatin1(kMensajeDispensadoOk);
        return r;
    }
    r.derror = QString::fromStdString(juicio.textoError);
    r.mensaje = MensajeRechazo(r.codigo, r.derror, QString::fromStdString(service::SecondDError(reply.text)));
    return r;
}

void EscribeResultado(tables::Table& t, const Resultado& r)
{
    t.Put(mx::kNroTran, r.codigo);
    t.Put(mx::kDError, r.derror);
    // Processed and error are always opposites and the tick is cleared, so a written row is not
    // sent again and Informada finds it when it was reported.
    t.Put(mx::kProcesada, r.exito);
    t.Put(mx::kError, !r.exito);
    t.Put(mx::kFlag, false);
}

template <typename Fila>
bool Informada(const Fila& fila)
{
    // A template so that the same test reads a block-read Record and the locked row of the Table.
    return fila.Get(mx::kProcesada).toBool() && !fila.Get(mx::kError).toBool();
}

// Rows reported without error, by this batch or earlier, are deleted; a row another program holds
// stays for the next pass or the next start-up tidy. The rows are found in a block read, then each is
// locked, read again under its lock and, still reported, deleted; the locks are released together.
void BorraInformadas(tables::Table& t)
{
    // Record numbers are gathered first and the rows deleted afterwards, so deleting does not
    // disturb the block read.
    std::vector<uint32_t> informadas;
    t.ScanVisibleRows(1, t.RecCount(), [&informadas](const tables::Record& fila) {
        if (Informada(fila))
            informadas.push_back(fila.RecNo());
    });
    for (const uint32_t recno : informadas) {
        // A row whose lock fails, or that no longer reads as reported under its lock, is skipped.
        if (t.GoToLocked(recno) && Informada(t))
            t.Delete();
    }
    // Every lock taken in the loop is released here, whether its row was deleted or not.
    t.UnlockAll();
}

} // namespace

bool SendVentas(VentasPantalla& pantalla)
{
    LoteVentas lote(pantalla);
    if (!lote.Conecta())
        return false;

    shell::AppState& app = shell::App();
    tables::Table& t = lote.Tabla();
    const int filas = FilasGrid(pantalla);
    // aMensajes is sized to the grid's rows only when empty; a list already filled keeps its size.
    if (app.aMensajes.isEmpty()) {
        for (int i = 0; i < filas; ++i)
            app.aMensajes.append(QString());
    }
    // Recorre walks from the current row, so the table must be at its top first.
    t.GoTop();
    lote.Empieza(filas);

    // Made once before the walk, so each row's reply joins the one reply copy EscribeRespuestas
    // writes at the end.
    const service::CopyRule copias = lote.Copias(kCopiaVentasReq);
    std::string cXml; // the last request built; kept in the application state once the pass ends
    const bool completo = lote.Recorre([&](qint64 recno) {
        const service::Reply reply =
            service::EnviaDispensacion(lote.Objetos(), lote.Cuenta(), VentaDeFila(t, app), copias, cXml);
        if (reply.outcome == service::Outcome::SendFailure) {
            app.cXml = QString::fromStdString(cXml);
            return lote.FallaEnvio(reply);
        }
        // cMsgError is replaced at each row, so after the pass it holds the last row's error text.
        app.cMsgError = QString::fromStdString(reply.errorText);

        const Resultado r = Juzga(reply);
        lote.Anota(r.exito);
        GuardaMensaje(app.aMensajes, recno, r.mensaje);
        // The result of Registra is not used: a row held by another program is already listed by
        // LoteVentas and counted by Anota.
        lote.Registra(recno, [&r](tables::Table& fila) { EscribeResultado(fila, r); }, r.mensaje);
        return true;
    });
    // FallaEnvio has already put back the cursor and objects and shown its alerts.
    if (!completo)
        return false;

    // An empty cXml means no row was sent, so the state keeps its earlier request.
    if (!cXml.empty())
        app.cXml = QString::fromStdString(cXml);
    lote.EscribeRespuestas(kCopiaVentasRes);
    // Also removes rows reported by earlier batches, after the reply copy is written.
    BorraInformadas(t);

    t.GoTop();
    if (pantalla.refrescaControles)
        pantalla.refrescaControles();
    // The bar returns to 0 and the grid to its top before the cursor goes; the summary comes last,
    // after the objects are released.
    pantalla.medidor.MoveNow(0);
    GridAlPrincipio(pantalla);
    lote.QuitaEspera();
    lote.SueltaObjetos();
    lote.Resumen();
    return true;
}

} // namespace tracing
