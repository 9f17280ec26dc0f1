/*
 * Runs the history query. ValoresHistorico turns the application state's filters into request
 * values, ObtenerHistorico sends getTransaccionesWS, and ListaHistorico puts one row per reply
 * element into the screen's list; the count label and progress bar are then set. A list still
 * holding rows from an earlier search is emptied first. A list holding only the blank placeholder
 * is kept, so the first row can fill it.
 */
#include "queries/ObtenerHistorico.h"

#include "kit/Busy.h"
#include "kit/MessageBoxes.h"
#include "queries/FilaHistorico.h"
#include "service/Copies.h"
#include "service/Exchange.h"
#include "shell/KitAlert.h"
#include "service/XmlGet.h"
#include "shell/ItemGln.h"
#include "platform/Texto.h"

#include <optional>

namespace queries {

namespace {

// The bar counts 1 to 29 and starts again at 1.
constexpr int kVueltaMedidor = 30;

// The placeholder (or the row an empty answer left) is filled while the list holds it alone.
bool LlenaPrimera(const ConsultaPantalla& p)
{
    return Filas(p) == 1 && CeldaVacia(p, 0, kHistEvento) && CeldaVacia(p, 0, kHistIdGlobal);
}

} // namespace

service::ConsultaHistorico ValoresHistorico(const shell::AppState& app, const QString& cEstado)
{
    service::ConsultaHistorico v;
    if (cEstado == QLatin1String("3"))
        v.glnDestino = app.cGlnPropio.toStdString();
    else if (!cEstado.isEmpty())
        v.glnOrigen = app.cGlnPropio.toStdString();
    v.nTransaccion = platform::SinBlancosFinalesUtf8(app.n_transaccion);
    v.gtin = platform::SinBlancosFinalesUtf8(app.gtin);
    v.fechaDesde = TextoFecha(app.dFechaD, true).toStdString();
    v.fechaHasta = TextoFecha(app.dFechaH, true).toStdString();
    v.remito = platform::SinBlancosFinalesUtf8(app.n_remito);
    v.factura = platform::SinBlancosFinalesUtf8(app.n_factura);
    v.estado = cEstado.toStdString();
    return v;
}

void ListaHistorico(ConsultaPantalla& p, std::string_view reply)
{
    p.medidor.SetRange(kVueltaMedidor);
    p.medidor.MoveNow(0);
    int contador = 0;
    ValoresLista lista(reply, ElementosHistorico(), true, p.modelo);
    while (lista.Siguiente()) {
        // LlenaPrimera is asked again for each row, so only the first row into a list holding the
        // blank placeholder fills it; after that the row has an event or global id, and later rows
        // are added.
        PoneFila(p, FilaHistoricoDe(lista), LlenaPrimera(p));
        if (++contador >= kVueltaMedidor)
            contador = 1;
        p.medidor.Move(contador);
    }
    VuelcaFilas(p);
}

bool ObtenerHistorico(ConsultaPantalla& p, const QString& cEstado)
{
    shell::AppState& app = shell::App();
    const service::ConsultaHistorico valores = ValoresHistorico(app, cEstado);
    // A global id in row 0 means an earlier search left real rows; these are cleared and the count
    // set to 0 before connecting.
    if (Filas(p) >= 1 && !CeldaVacia(p, 0, kHistIdGlobal)) {
        ListaVacia(p);
        ListaAlPrincipio(p);
        Cuenta(p, QStringLiteral("0"));
    }

    // Held in an optional so the wait cursor can be dropped before a message box is shown.
    std::optional<kit::WaitCursor> espera(std::in_place);
    service::ServiceObjects objetos;
    if (!shell::Conectar(objetos))
        return false;

    const service::ServiceAccount cuenta = app.Cuenta();
    const std::string cXml = service::RequestGetTransaccionesWS(cuenta, valores);
    app.cXml = QString::fromStdString(cXml);
    const service::CopyRule copias{p.carpetaCopias.toStdString(), kCopiaHistoricoReq, kCopiaHistoricoRes, nullptr, {}};
    const service::Reply reply = service::Exchange(objetos, cuenta, service::kOpGetTransaccionesWS, cXml, copias);
    if (reply.outcome == service::Outcome::SendFailure) {
        espera.reset();
        shell::MuestraFallaEnvio(reply);
        return false;
    }
    // An error reply is only shown; its text still goes through ListaHistorico, which lists
    // whatever <list> elements it holds.
    if (reply.outcome == service::Outcome::ErrorReply)
        kit::ShowAlert(QString::fromStdString(reply.errorText), QString::fromLatin1(shell::kTituloError));

    ListaHistorico(p, reply.text);

    ListaAlPrincipio(p);
    // A list left with only the blank placeholder counts as 0 rows.
    const bool vacia = Filas(p) == 1 && CeldaVacia(p, 0, kHistIdGlobal);
    Cuenta(p, vacia ? QStringLiteral("0") : QString::number(Filas(p)));

    p.medidor.MoveNow(kVueltaMedidor);
    Pausa(p);
    p.medidor.MoveNow(0);
    espera.reset();
    objetos.Release();
    return true;
}

} // namespace queries
