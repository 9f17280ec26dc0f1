/*
 * Queries the stock of one GTIN with getConsultaStock for the pharmacy's own GLN and lists each
 * unit as a row. Unlike the history and pending queries, an error reply stops here before anything
 * is listed. A list left holding only its blank placeholder is taken as no stock and reported to
 * the user.
 */
#include "queries/ObtenerStock.h"

#include "kit/Busy.h"
#include "kit/ListControl.h"
#include "kit/MessageBoxes.h"
#include "queries/FilaStock.h"
#include "service/Copies.h"
#include "service/Exchange.h"
#include "shell/KitAlert.h"
#include "service/ConsultasRequests.h"
#include "service/XmlGet.h"

#include <optional>

namespace queries {

namespace {

constexpr int kMedidorLleno = 30;

bool SinFilas(const ConsultaPantalla& p)
{
    return Filas(p) == 1 && CeldaVacia(p, 0, kStockGtin);
}

} // namespace

void ListaStock(ConsultaPantalla& p, const QString& cCod, std::string_view reply)
{
    p.medidor.SetRange(kMedidorLleno);
    int contador = 0;
    ValoresLista lista(reply, ElementosStock(), false, p.modelo);
    while (lista.Siguiente()) {
        p.medidor.Move(++contador);
        // SinFilas is checked before each row, so the first unit fills the blank placeholder and
        // later units are added.
        PoneFila(p, FilaStockDe(cCod, lista), SinFilas(p));
    }
    VuelcaFilas(p);
}

bool ObtenerStock(ConsultaPantalla& p, const QString& cCod)
{
    shell::AppState& app = shell::App();
    // Set to 0 before connecting, so a query that stops early leaves the count at 0.
    Cuenta(p, QStringLiteral("0"));
    service::ServiceObjects objetos;
    if (!shell::Conectar(objetos))
        return false;

    const service::ServiceAccount cuenta = app.Cuenta();
    const std::string cXml = service::RequestGetConsultaStock(cuenta, cCod.toStdString(), app.cGlnPropio.toStdString());
    app.cXml = QString::fromStdString(cXml);
    const service::CopyRule copias{p.carpetaCopias.toStdString(), kCopiaStockReq, kCopiaStockRes, nullptr, {}};
    std::optional<kit::WaitCursor> espera(std::in_place);
    const service::Reply reply = service::Exchange(objetos, cuenta, service::kOpGetConsultaStock, cXml, copias);
    if (reply.outcome == service::Outcome::SendFailure) {
        espera.reset();
        shell::MuestraFallaEnvio(reply, service::kSinConexionStock);
        return false;
    }
    // cMsgError takes the reply's error text whatever the outcome.
    app.cMsgError = QString::fromStdString(reply.errorText);
    if (reply.outcome == service::Outcome::ErrorReply) {
        espera.reset();
        kit::ShowStop(app.cMsgError, QStringLiteral("SE PRODUJO UN ERROR.."));
        objetos.Release();
        return false;
    }

    ListaStock(p, cCod, reply.text);
    // Still true after listing only when the reply held no unit, leaving the placeholder with a
    // blank GTIN.
    if (SinFilas(p))
        kit::ShowAlert(QStringLiteral("NO SE ENCUENTRA ESTE PRODUCTO EN EL STOCK ACTUAL..."), QStringLiteral(" AVISO"));
    Cuenta(p, SinFilas(p) ? QStringLiteral("0") : QString::number(Filas(p)));

    espera.reset();
    p.medidor.MoveNow(kMedidorLleno);
    Pausa(p);
    p.medidor.MoveNow(0);
    objetos.Release();
    // listado can be null, so the repaint and focus are guarded.
    if (p.listado) {
        p.listado->viewport()->update();
        p.listado->setFocus();
    }
    return true;
}

} // namespace queries
