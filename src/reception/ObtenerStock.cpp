/*
 * Queries the stock of one GTIN held under the pharmacy's own GLN and lists each <list> element of
 * the reply as a row of the query screen. RequestGetConsultaStock builds the request text, and
 * ObtenerStock connects, sends and fills the list. It then alerts when no row resulted, sets the
 * count label, runs the bar's ending and returns focus to the list.
 */
#include "reception/ObtenerStock.h"

#include "kit/Busy.h"
#include "kit/ListControl.h"
#include "kit/MessageBoxes.h"
#include "reception/FilaStock.h"
#include "service/Copies.h"
#include "service/Exchange.h"
#include "shell/KitAlert.h"
#include "service/RequestText.h"
#include "service/XmlGet.h"

#include <optional>

namespace reception {

namespace {

// The range of the bar; it is also the position shown at the end, before the pause.
constexpr int kMedidorLleno = 30;

// True while the list is only the single row with an empty GTIN.
bool SinFilas(const ConsultaPantalla& p)
{
    return Filas(p) == 1 && CeldaVacia(p, 0, kStockGtin);
}

} // namespace

// The request uses the full header with no final CRLF. arg9 and arg10 are fixed at "1" and "100",
// and arg4 to arg8 are always empty.
std::string RequestGetConsultaStock(const service::ServiceAccount& account, const std::string& gtin,
                                    const std::string& glnPropio)
{
    service::RequestSpec spec;
    spec.operation = kOpGetConsultaStock;
    spec.form = service::HeaderForm::Full;
    spec.blanks = service::kBlanksStock;
    spec.finalCrLf = false;
    spec.argumentLines = {
        service::ArgLine("arg0", account.cUsuario, "<!-- Usuario-->"),
        service::ArgLine("arg1", account.cPassword, "<!-- Contraseña-->"),
        service::ArgLine("arg2", gtin, "<!-- Gtin del medicamento -->"),
        service::ArgLine("arg3", glnPropio, "<!-- Gln -->"),
        service::ArgLine("arg4", "", "<!-- Nombre comercial del medicamento -->"),
        service::ArgLine("arg5", "", "<!-- Cantidad Unidades del medicamento-->"),
        service::ArgLine("arg6", "", "<!-- presentación del medicamento -->"),
        service::ArgLine("arg7", "", "<!-- Número de lote -->"),
        service::ArgLine("arg8", "", "<!-- Número de serie -->"),
        service::ArgLine("arg9", "1", "<!-- Pagina -->"),
        service::ArgLine("arg10", "100", "<!-- Offset -->"),
    };
    return service::BuildRequest(account, spec);
}

bool ObtenerStock(ConsultaPantalla& p, const QString& cCod)
{
    shell::AppState& app = shell::App();
    // The count is zeroed before connecting, so a failed connection leaves "0" on the label.
    Cuenta(p, QStringLiteral("0"));
    service::ServiceObjects objetos;
    if (!shell::Conectar(objetos))
        return false;

    const service::ServiceAccount cuenta = app.Cuenta();
    const std::string cXml = RequestGetConsultaStock(cuenta, cCod.toStdString(), app.cGlnPropio.toStdString());
    app.cXml = QString::fromStdString(cXml);
    const service::CopyRule copias{p.carpetaCopias.toStdString(), kCopiaStockReq, kCopiaStockRes, nullptr, {}};
    // The wait cursor is shown only around the exchange and the listing, not while connecting.
    std::optional<kit::WaitCursor> espera(std::in_place);
    const service::Reply reply = service::Exchange(objetos, cuenta, kOpGetConsultaStock, cXml, copias);
    if (reply.outcome == service::Outcome::SendFailure) {
        espera.reset();
        shell::MuestraFallaEnvio(reply, service::kSinConexionStock);
        return false;
    }
    // The error text is stored for every reply that arrived, so an earlier message is overwritten
    // even by a normal answer.
    app.cMsgError = QString::fromStdString(reply.errorText);
    if (reply.outcome == service::Outcome::ErrorReply) {
        espera.reset();
        kit::ShowStop(app.cMsgError, QStringLiteral("SE PRODUJO UN ERROR.."));
        objetos.Release();
        return false;
    }

    p.medidor.SetRange(kMedidorLleno);
    int contador = 0;
    for (std::string_view slice : service::ListSlices(reply.text)) {
        // The bar moves one step per element, 1, 2, 3 and so on, without wrapping.
        p.medidor.Move(++contador);
        // SinFilas is checked for each element, so only the first can take the empty placeholder
        // row.
        PoneFila(p, FilaStockDe(cCod, slice), SinFilas(p));
    }
    // When no element produced a row, the list is still the placeholder, the alert is shown and
    // the count stays "0".
    if (SinFilas(p))
        kit::ShowAlert(QStringLiteral("NO SE ENCUENTRA ESTE PRODUCTO EN EL STOCK ACTUAL..."), QStringLiteral(" AVISO"));
    Cuenta(p, SinFilas(p) ? QStringLiteral("0") : QString::number(Filas(p)));

    espera.reset();
    p.medidor.MoveNow(kMedidorLleno);
    Pausa(p);
    p.medidor.MoveNow(0);
    objetos.Release();
    // The list control may already be gone, so it is only redrawn and focused when the pointer is
    // still set.
    if (p.listado) {
        p.listado->viewport()->update();
        p.listado->setFocus();
    }
    return true;
}

} // namespace reception
