/*
 * Carries out the manual form's send. Envio makes the service objects, then either looks up the
 * pending transactions matching the form's origin, destination, GTIN and serial and confirms the
 * id found, or posts the form's values with sendMedicamentos. Each exchange first stores its
 * request in cXml and writes request and reply copies into the form's folder. The outcome goes
 * into cResp, cTran, cMsgError and the colours of the result field; every path that gets this far
 * releases the wait cursor and the objects, through Fin when a reply was read, FallaEnvio on a
 * send failure, or inline on an error reply.
 */
#include "tracing/SendTransaccionManual.h"

#include "kit/Busy.h"
#include "kit/Controls.h"
#include "kit/EntryField.h"
#include "kit/MessageBoxes.h"
#include "kit/Sound.h"
#include "service/Copies.h"
#include "service/Exchange.h"
#include "shell/KitAlert.h"
#include "service/SendMedicamentos.h"
#include "service/TransaccionesRequests.h"
#include "service/XmlGet.h"
#include "shell/AppState.h"
#include "shell/ItemGln.h"
#include "tracing/ManualListas.h"
#include "tracing/VentasTextos.h"
#include "platform/Texto.h"

#include <optional>

namespace tracing {

namespace {

// Origin, destination, GTIN and serial go in with trailing blanks removed; arg19 and arg21 are
// fixed strings sent as they stand.
service::ConsultaNoConfirmadas ConsultaDelFormulario(const shell::AppState& app)
{
    service::ConsultaNoConfirmadas c;
    c.arg4 = platform::SinBlancosFinalesUtf8(app.gln_origen);
    c.arg5 = platform::SinBlancosFinalesUtf8(app.gln_destino);
    c.arg6 = platform::SinBlancosFinalesUtf8(app.gtin);
    c.arg18 = platform::SinBlancosFinalesUtf8(app.numero_serial);
    c.arg19 = "1";
    c.arg21 = "10";
    return c;
}

// Serial, GLNs, insurer, invoice, delivery note, affiliate and other motive lose their trailing
// blanks; date, time, GTIN, event, motive, batch and expiry go into the request exactly as the
// form holds them.
service::RegistroMedicamento RegistroDelFormulario(const shell::AppState& app)
{
    service::RegistroMedicamento r;
    r.numero_serial = platform::SinBlancosFinalesUtf8(app.numero_serial);
    r.f_evento = app.f_evento.toStdString();
    r.gln_origen = platform::SinBlancosFinalesUtf8(app.gln_origen);
    r.gln_destino = platform::SinBlancosFinalesUtf8(app.gln_destino);
    r.gtin = app.gtin.toStdString();
    r.h_evento = app.h_evento.toStdString();
    r.id_evento = app.id_evento.toStdString();
    r.id_motivo_devolucion = app.id_motivo_devolucion.toStdString();
    r.id_obra_social = platform::SinBlancosFinalesUtf8(app.id_obra_social);
    r.lote = app.lote.toStdString();
    r.n_factura = platform::SinBlancosFinalesUtf8(app.n_factura);
    r.n_remito = platform::SinBlancosFinalesUtf8(app.n_remito);
    r.nro_asociado = platform::SinBlancosFinalesUtf8(app.nro_Asociado);
    r.otro_motivo_devolucion = platform::SinBlancosFinalesUtf8(app.otro_motivo_devolucion);
    r.vencimiento = app.vencimiento.toStdString();
    return r;
}

// The result field may be an EntryField, which has its own colour setter, or any other widget;
// when oGetResp is null nothing is coloured.
void ColoreaResultado(bool aprobada)
{
    const QColor texto = aprobada ? QColor(0, 255, 0) : QColor(255, 0, 0);
    if (auto* campo = qobject_cast<kit::EntryField*>(shell::App().oGetResp))
        campo->SetColors(texto, Qt::white);
    else if (QWidget* control = shell::App().oGetResp)
        kit::SetColors(control, texto, Qt::white);
}

void Rechazada()
{
    shell::App().cResp = QString::fromLatin1(kRechazada);
    ColoreaResultado(false);
}

// The outcome of a confirmation or an event report.
void AplicaResultado(const service::Reply& reply)
{
    shell::AppState& app = shell::App();
    // Approved only when the reply was read as an answer and its result is true; an error reply
    // and a false result both count as rejected.
    const bool aprobada = reply.outcome == service::Outcome::Answer && service::ResultadoIsTrue(reply.text);
    kit::Beep();
    if (aprobada) {
        app.cResp = QString::fromLatin1(kAprobada);
        ColoreaResultado(true);
        // On approval cTran takes the associated transaction id and cMsgError is left as it was;
        // on rejection cTran is left as it was.
        app.cTran = QString::fromStdString(service::XmlGet("id_transac_asociada", reply.text));
        return;
    }
    Rechazada();
    app.cMsgError = QString::fromStdString(reply.errorText);
}

class Envio {
public:
    explicit Envio(const ManualPantalla& pantalla)
        : pantalla_(pantalla), cuenta_(shell::App().Cuenta()), carpeta_(pantalla.carpetaCopias.toStdString())
    {
    }

    bool Ejecuta();

private:
    service::Reply Intercambia(const char* operacion, const std::string& cXml, const char* req, const char* res);
    bool FallaEnvio(const service::Reply& falla);
    bool Recepcion();
    bool Evento();
    bool Fin();

    const ManualPantalla& pantalla_;
    service::ServiceAccount cuenta_;
    std::string carpeta_;
    service::ServiceObjects objetos_;
    std::optional<kit::WaitCursor> espera_;
};

service::Reply Envio::Intercambia(const char* operacion, const std::string& cXml, const char* req, const char* res)
{
    shell::App().cXml = QString::fromStdString(cXml);
    // Only the folder and the two copy names of this exchange are set; the remaining two members
    // stay null and empty.
    const service::CopyRule copias{carpeta_, req, res, nullptr, {}};
    return service::Exchange(objetos_, cuenta_, operacion, cXml, copias);
}

bool Envio::FallaEnvio(const service::Reply& falla)
{
    // The wait cursor goes before the failure box is shown.
    espera_.reset();
    shell::MuestraFallaEnvio(falla);
    objetos_.Release();
    return false;
}

bool Envio::Fin()
{
    // redibuja may be empty; then nothing is redrawn.
    if (pantalla_.redibuja)
        pantalla_.redibuja();
    espera_.reset();
    objetos_.Release();
    return true;
}

bool Envio::Recepcion()
{
    shell::AppState& app = shell::App();
    const service::Reply consulta =
        Intercambia(service::kOpGetTransaccionesNoConfirmadas,
                    service::RequestGetTransaccionesNoConfirmadas(cuenta_, ConsultaDelFormulario(app)),
                    kCopiaConsultaManualReq, kCopiaConsultaManualRes);
    if (consulta.outcome == service::Outcome::SendFailure)
        return FallaEnvio(consulta);
    // An error reply to the query is handled here rather than by FallaEnvio: the stop box shows
    // the error, then the form is redrawn so cMsgError appears, and false is returned with cResp
    // untouched.
    if (consulta.outcome == service::Outcome::ErrorReply) {
        app.cMsgError = QString::fromStdString(consulta.errorText);
        espera_.reset();
        kit::ShowStop(app.cMsgError, QStringLiteral("SE PRODUJO UN ERROR.."));
        if (pantalla_.redibuja)
            pantalla_.redibuja();
        objetos_.Release();
        return false;
    }

    // A blank id means no pending transaction matched: the result is rejected with kNoEncontrada,
    // yet a reply was read to its end, so Fin returns true.
    const std::string id = service::XmlGet("_id_transaccion", consulta.text);
    if (service::IsBlank(id)) {
        kit::Beep();
        Rechazada();
        app.cMsgError = QString::fromLatin1(kNoEncontrada);
        return Fin();
    }

    // The confirmation is dated with cFechaHoy; its request replaces the query's in cXml, since
    // Intercambia stores every request it sends.
    const service::Reply confirmacion =
        Intercambia(service::kOpSendConfirmaTransacc,
                    service::RequestSendConfirmaTransacc(cuenta_, app.cFechaHoy.toStdString(), id),
                    kCopiaConfirmaManualReq, kCopiaConfirmaManualRes);
    if (confirmacion.outcome == service::Outcome::SendFailure)
        return FallaEnvio(confirmacion);
    AplicaResultado(confirmacion);
    return Fin();
}

bool Envio::Evento()
{
    // The header form and kNoBlanks are passed as they stand; cXml keeps this request after the
    // exchange.
    const std::string cXml = service::RequestSendMedicamentos(cuenta_, RegistroDelFormulario(shell::App()),
                                                              service::HeaderForm::Full, service::kNoBlanks);
    const service::Reply reply =
        Intercambia(service::kOpSendMedicamentos, cXml, kCopiaMedicamentoReq, kCopiaMedicamentoRes);
    if (reply.outcome == service::Outcome::SendFailure)
        return FallaEnvio(reply);
    AplicaResultado(reply);
    return Fin();
}

bool Envio::Ejecuta()
{
    // The wait cursor is set before connecting, so it shows while the objects are made; a failed
    // connect removes it and returns false with no result written.
    espera_.emplace();
    if (!shell::Conectar(objetos_)) {
        espera_.reset();
        return false;
    }
    // Trailing blanks are dropped first, because the exact match of EsEventoRecepcion would miss a
    // padded code such as the form's initial blanks.
    const QString codigo = platform::SinBlancosFinales(shell::App().id_evento);
    return EsEventoRecepcion(codigo) ? Recepcion() : Evento();
}

} // namespace

bool SendTransaccionManual(const ManualPantalla& pantalla)
{
    Envio envio(pantalla);
    return envio.Ejecuta();
}

} // namespace tracing
