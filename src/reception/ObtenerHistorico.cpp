/*
 * Builds the getTransaccionesWS history query from the application's filters and fills the query
 * screen's list with one row per <list> element of the reply. ValoresHistorico turns the filters
 * and state code into a ConsultaHistorico, and RequestGetTransaccionesWS turns that into the
 * request text. ObtenerHistorico clears an earlier result, connects, sends, lists the reply and
 * sets the count label. The wait cursor is held in an optional so that it can be removed before a
 * failure box.
 */
#include "reception/ObtenerHistorico.h"

#include "kit/Busy.h"
#include "kit/MessageBoxes.h"
#include "reception/FilaHistorico.h"
#include "service/Copies.h"
#include "service/Exchange.h"
#include "shell/KitAlert.h"
#include "service/RequestText.h"
#include "service/XmlGet.h"
#include "shell/ItemGln.h"
#include "tracing/VentasTextos.h"
#include "platform/Texto.h"

#include <optional>

namespace reception {

namespace {

// The bar counts 1 to 29 and starts again at 1.
constexpr int kVueltaMedidor = 30;

// The placeholder (or the row an empty answer left) is filled while the list holds it alone.
bool LlenaPrimera(const ConsultaPantalla& p)
{
    // Both the event column and the global id column must be empty, so a single row holding a real
    // transaction is not overwritten.
    return Filas(p) == 1 && CeldaVacia(p, 0, kHistEvento) && CeldaVacia(p, 0, kHistIdGlobal);
}

} // namespace

// arg6, arg9 to arg12 and arg17 are always sent empty and arg16 is always "1", so only the first
// page is asked for; each line carries its comment.
std::string RequestGetTransaccionesWS(const service::ServiceAccount& account, const ConsultaHistorico& v)
{
    service::RequestSpec spec;
    spec.operation = kOpGetTransaccionesWS;
    spec.form = service::HeaderForm::Plain;
    spec.blanks = service::kBlanksHistory;
    spec.argumentLines = {
        service::ArgLine("arg0", account.cUsuario),
        service::ArgLine("arg1", account.cPassword),
        service::ArgLine("arg2", v.nTransaccion, "<!-- Id transaccion global-->"),
        service::ArgLine("arg3", v.glnOrigen, "<!-- Cufe o gln agente origen-->"),
        service::ArgLine("arg4", v.glnDestino, "<!-- Cufe o gln agente destino-->"),
        service::ArgLine("arg5", v.gtin, "<!-- Gtin medicamento-->"),
        service::ArgLine("arg6", "", "<!-- IDevento -->"),
        service::ArgLine("arg7", v.fechaDesde, "<!-- Fecha Transacción Desde -->"),
        service::ArgLine("arg8", v.fechaHasta, "<!-- Fecha Transacción Hasta -->"),
        service::ArgLine("arg9", "", "<!-- Fecha Operación Desde -->"),
        service::ArgLine("arg10", "", "<!-- Fecha Operación Hasta -->"),
        service::ArgLine("arg11", "", "<!-- Fecha Vencimiento Desde -->"),
        service::ArgLine("arg12", "", "<!-- Fecha Vencimiento Hasta -->"),
        service::ArgLine("arg13", v.remito, "<!-- Remito -->"),
        service::ArgLine("arg14", v.factura, "<!-- Factura -->"),
        service::ArgLine("arg15", v.estado, "<!-- Estado transaccion -->"),
        service::ArgLine("arg16", "1", "<!-- Página -->"),
        service::ArgLine("arg17", "", "<!-- Programa -->"),
    };
    return service::BuildRequest(account, spec);
}

ConsultaHistorico ValoresHistorico(const shell::AppState& app, const QString& cEstado)
{
    ConsultaHistorico v;
    // Example: state "1" puts the own GLN in glnOrigen and leaves glnDestino empty; an empty state
    // leaves both empty.
    if (cEstado == QLatin1String("3"))
        v.glnDestino = app.cGlnPropio.toStdString();
    else if (!cEstado.isEmpty())
        v.glnOrigen = app.cGlnPropio.toStdString();
    // Trailing blanks are removed from the text filters before they are sent.
    v.nTransaccion = platform::SinBlancosFinalesUtf8(app.n_transaccion);
    v.gtin = platform::SinBlancosFinalesUtf8(app.gtin);
    v.fechaDesde = TextoFecha(app.dFechaD, true).toStdString();
    v.fechaHasta = TextoFecha(app.dFechaH, true).toStdString();
    v.remito = platform::SinBlancosFinalesUtf8(app.n_remito);
    v.factura = platform::SinBlancosFinalesUtf8(app.n_factura);
    v.estado = cEstado.toStdString();
    return v;
}

bool ObtenerHistorico(ConsultaPantalla& p, const QString& cEstado)
{
    shell::AppState& app = shell::App();
    const ConsultaHistorico valores = ValoresHistorico(app, cEstado);
    // An earlier result is recognised by a non-empty global id in row 0. It is cleared, with the
    // count set to "0", before connecting, and a blank placeholder is left as it is.
    if (Filas(p) >= 1 && !CeldaVacia(p, 0, kHistIdGlobal)) {
        ListaVacia(p);
        ListaAlPrincipio(p);
        Cuenta(p, QStringLiteral("0"));
    }

    // Constructed in place so the cursor shows from here on; the optional lets it be reset before
    // the failure alert.
    std::optional<kit::WaitCursor> espera(std::in_place);
    service::ServiceObjects objetos;
    // On a connect failure the cursor goes away when the optional is destroyed at the return.
    if (!shell::Conectar(objetos))
        return false;

    const service::ServiceAccount cuenta = app.Cuenta();
    const std::string cXml = RequestGetTransaccionesWS(cuenta, valores);
    app.cXml = QString::fromStdString(cXml);
    const service::CopyRule copias{p.carpetaCopias.toStdString(), kCopiaHistoricoReq, kCopiaHistoricoRes, nullptr, {}};
    const service::Reply reply = service::Exchange(objetos, cuenta, kOpGetTransaccionesWS, cXml, copias);
    if (reply.outcome == service::Outcome::SendFailure) {
        espera.reset();
        shell::MuestraFallaEnvio(reply);
        return false;
    }
    // An error reply does not end the query; after its box, its text is still walked like any
    // answer.
    if (reply.outcome == service::Outcome::ErrorReply)
        kit::ShowAlert(QString::fromStdString(reply.errorText), QString::fromLatin1(tracing::kTituloError));

    p.medidor.SetRange(kVueltaMedidor);
    p.medidor.MoveNow(0);
    int contador = 0;
    for (std::string_view slice : service::ListSlices(reply.text, true)) {
        // LlenaPrimera is checked again for each element, so only the first element can take the
        // placeholder row.
        PoneFila(p, FilaHistoricoDe(slice), LlenaPrimera(p));
        // The counter runs 1 to 29: at the 30th element it becomes 1 again, and so on.
        if (++contador >= kVueltaMedidor)
            contador = 1;
        p.medidor.Move(contador);
    }

    ListaAlPrincipio(p);
    // A list left as a single empty row counts "0"; otherwise the count is the number of rows, so
    // five rows show "5".
    const bool vacia = Filas(p) == 1 && CeldaVacia(p, 0, kHistIdGlobal);
    Cuenta(p, vacia ? QStringLiteral("0") : QString::number(Filas(p)));

    // The bar is shown full for the pause and then set back to 0.
    p.medidor.MoveNow(kVueltaMedidor);
    Pausa(p);
    p.medidor.MoveNow(0);
    espera.reset();
    objetos.Release();
    return true;
}

} // namespace reception
