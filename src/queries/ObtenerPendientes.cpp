/*
 * Fetches one page of the transactions the service holds as not yet confirmed. Consulta maps the
 * filters and page number to the request's numbered arguments. ObtenerPendientes sends
 * getTransaccionesNoConfirmadas, reads the page count with CantPaginas and hands the reply to
 * ListaPendientes, which fills the placeholder row and appends the rest. The caller keeps the page
 * number in app.nPagina and gets the page count back through nPags.
 */
#include "queries/ObtenerPendientes.h"

#include "kit/Busy.h"
#include "kit/ListArrayModel.h"
#include "kit/MessageBoxes.h"
#include "queries/FilaPendiente.h"
#include "service/Copies.h"
#include "service/Exchange.h"
#include "shell/KitAlert.h"
#include "service/TransaccionesRequests.h"
#include "service/XmlGet.h"
#include "shell/ItemGln.h"
#include "platform/Texto.h"

#include <optional>

namespace queries {

namespace {

// The page counter of the bar runs 1 to 99 and starts again at 1.
constexpr int kVueltaMedidor = 100;
// Ceiling for the page count, reached without overflow because CantPaginas clamps after every
// digit.
constexpr int kMaxPaginas = 999999;

service::ConsultaNoConfirmadas Consulta(const shell::AppState& app, int opcion)
{
    service::ConsultaNoConfirmadas c;
    c.arg2 = platform::SinBlancosFinalesUtf8(app.n_transaccion);
    c.arg4 = platform::SinBlancosFinalesUtf8(app.gln_origen);
    c.arg5 = platform::SinBlancosFinalesUtf8(app.gln_destino);
    c.arg6 = platform::SinBlancosFinalesUtf8(app.gtin);
    c.arg8 = TextoFecha(app.dFechaD, false).toStdString();
    c.arg9 = TextoFecha(app.dFechaH, false).toStdString();
    c.arg14 = platform::SinBlancosFinalesUtf8(app.n_remito);
    c.arg15 = platform::SinBlancosFinalesUtf8(app.n_factura);
    // Radio choice 1 sends this argument empty; any other choice sends "1".
    c.arg16 = opcion == 1 ? "" : "1";
    c.arg18 = platform::SinBlancosFinalesUtf8(app.numero_serial);
    // The page asked is whatever app.nPagina holds when the query starts.
    c.arg19 = std::to_string(app.nPagina);
    c.arg21 = "100";
    return c;
}

// The placeholder row is filled while the list holds it alone (columns 3 and 5 blank).
bool LlenaPlaceholder(const ConsultaPantalla& p)
{
    return Filas(p) == 1 && CeldaVacia(p, 0, kPendIdGlobal) && CeldaVacia(p, 0, kPendGtin);
}

} // namespace

int CantPaginas(std::string_view reply)
{
    const std::string texto = service::XmlGet("cantPaginas", reply);
    size_t i = texto.find_first_not_of(" \t\r\n");
    long long paginas = 0;
    for (; i < texto.size() && texto[i] >= '0' && texto[i] <= '9'; ++i)
        paginas = std::min<long long>(paginas * 10 + (texto[i] - '0'), kMaxPaginas);
    return int(paginas);
}

void ListaPendientes(ConsultaPantalla& p, std::string_view reply)
{
    int contador = 0;
    ValoresLista lista(reply, ElementosPendiente(), false, p.modelo);
    while (lista.Siguiente()) {
        // LlenaPlaceholder is checked per row: only while the list holds its single blank row is
        // that row filled instead of a new one added.
        PoneFila(p, FilaPendienteDe(lista), LlenaPlaceholder(p));
        if (++contador >= kVueltaMedidor)
            contador = 1;
        p.medidor.Move(contador);
    }
    VuelcaFilas(p);
    p.medidor.Show();
}

bool ObtenerPendientes(ConsultaPantalla& p, int opcion, int& nPags)
{
    shell::AppState& app = shell::App();
    const service::ConsultaNoConfirmadas valores = Consulta(app, opcion);

    std::optional<kit::WaitCursor> espera(std::in_place);
    service::ServiceObjects objetos;
    if (!shell::Conectar(objetos))
        return false;
    // The bar's range is set only once the service objects exist.
    p.medidor.SetRange(kVueltaMedidor);

    const service::ServiceAccount cuenta = app.Cuenta();
    const std::string cXml = service::RequestGetTransaccionesNoConfirmadas(cuenta, valores);
    app.cXml = QString::fromStdString(cXml);
    const service::CopyRule copias{p.carpetaCopias.toStdString(), kCopiaPendientesReq, kCopiaPendientesRes, nullptr, {}};
    const service::Reply reply =
        service::Exchange(objetos, cuenta, service::kOpGetTransaccionesNoConfirmadas, cXml, copias);
    if (reply.outcome == service::Outcome::SendFailure) {
        espera.reset();
        shell::MuestraFallaEnvio(reply);
        return false;
    }
    if (reply.outcome == service::Outcome::ErrorReply)
        kit::ShowAlert(QString::fromStdString(reply.errorText), QString::fromLatin1(shell::kTituloError));

    // nPags is written only when a reply arrived; after a failed send it keeps the caller's value.
    nPags = CantPaginas(reply.text);
    ListaPendientes(p, reply.text);

    Pausa(p);
    p.medidor.MoveNow(0);
    objetos.Release();
    espera.reset();

    // A single row with a blank GTIN is the untouched placeholder and counts as 0.
    const bool vacia = Filas(p) == 1 && CeldaVacia(p, 0, kPendGtin);
    Cuenta(p, vacia ? QStringLiteral("0") : QString::number(Filas(p)));
    if (p.refresca)
        p.refresca();
    ListaAlPrincipio(p);
    return true;
}

} // namespace queries
