#include "tracing/SendVentas.h"

#include "shell/KitAlert.h"
#include "service/Copies.h"
#include "service/Exchange.h"
#include "service/SendMedicamentos.h"
#include "service/XmlGet.h"
#include "shell/AppState.h"
#include "mxtraza/MxTraza.h"
#include "tables/Table.h"
#include "kit/Busy.h"
#include "kit/MessageBoxes.h"
#include "tracing/FilasSinRegistrar.h"
#include "tracing/VentasTextos.h"

#include <optional>

namespace tracing {

namespace mx = mxtraza;

namespace {

// The row's values through the request values named after their elements, then the record.
service::RegistroMedicamento RegistroDeFila(const tables::Table& t, shell::AppState& app)
{
    app.numero_serial = t.Text(mx::kNroSerie).trimmed();
    app.f_evento = FechaEvento(t.Date(mx::kFechaOp));
    app.gln_origen = app.cGlnPropio;
    app.gtin = t.Text(mx::kGtin).trimmed();
    app.h_evento = t.Text(mx::kHora).trimmed();
    app.id_obra_social = t.Text(mx::kCodOs).trimmed();
    app.n_factura = t.Text(mx::kNroTick).trimmed();
    app.nro_Asociado = t.Text(mx::kNroAf).trimmed();

    service::RegistroMedicamento r;
    r.numero_serial = app.numero_serial.toStdString();
    r.f_evento = app.f_evento.toStdString();
    r.gln_origen = app.gln_origen.toStdString();
    r.gtin = app.gtin.toStdString();
    r.h_evento = app.h_evento.toStdString();
    r.id_evento = "111";
    r.id_obra_social = app.id_obra_social.toStdString();
    r.lote = "1";
    r.n_factura = app.n_factura.toStdString();
    r.nro_asociado = app.nro_Asociado.toStdString();
    r.vencimiento = app.cFechaHoy.toStdString();
    return r;
}

struct Resultado {
    bool exito = false;
    QString codigo;
    QString derror;
    QString mensaje;
};

Resultado Juzga(const service::Reply& reply)
{
    Resultado r;
    r.codigo = QString::fromStdString(service::XmlGet("codigoTransaccion", reply.text));
    r.exito = reply.outcome == service::Outcome::Answer && service::ResultadoIsTrue(reply.text);
    if (r.exito) {
        r.derror = QString::fromLatin1(kDerrorDispensadoOk);
        r.mensaje = QString::fromLatin1(kMensajeDispensadoOk);
        return r;
    }
    if (reply.outcome == service::Outcome::ErrorReply)
        r.derror = QString::fromStdString(reply.errorText);
    r.mensaje = MensajeRechazo(r.codigo, r.derror, QString::fromStdString(service::SecondDError(reply.text)));
    return r;
}

void EscribeResultado(tables::Table& t, const Resultado& r)
{
    t.Put(mx::kNroTran, r.codigo);
    t.Put(mx::kDError, r.derror);
    t.Put(mx::kProcesada, r.exito);
    t.Put(mx::kError, !r.exito);
    t.Put(mx::kFlag, false);
    t.Commit();
    t.UnlockAll();
}

// Rows reported without error, by this batch or earlier, are deleted; a row another program holds
// stays for the next pass or the next start-up tidy.
void BorraInformadas(tables::Table& t)
{
    for (t.GoTop(); !t.Eof(); t.Skip()) {
        if (t.Logical(mx::kProcesada) && !t.Logical(mx::kError) && t.Lock())
            t.Delete();
    }
    t.UnlockAll();
}

} // namespace

bool SendVentas(VentasPantalla& pantalla)
{
    service::ServiceObjects objetos;
    if (!shell::Conectar(objetos))
        return false;

    shell::AppState& app = shell::App();
    tables::Table& t = *pantalla.mxtraza;
    const int filas = FilasGrid(pantalla);
    if (app.aMensajes.isEmpty()) {
        for (int i = 0; i < filas; ++i)
            app.aMensajes.append(QString());
    }

    t.GoTop();
    std::optional<kit::WaitCursor> espera(std::in_place);
    int ok = 0;
    int errores = 0;
    app.cMsgError.clear();
    RangoMedidor(pantalla, filas);

    const service::ServiceAccount cuenta = app.Cuenta();
    std::string respuestas;
    const service::CopyRule copias{pantalla.carpetaCopias.toStdString(), kCopiaVentasReq, {}, &respuestas, {}};
    std::vector<FilaSinRegistrar> sinRegistrar;
    std::string cXml; // the last request built; kept in the application state once the pass ends

    for (; !t.Eof(); t.Skip()) {
        const qint64 recno = t.RecNo();
        app.cMsgError.clear();
        PasoDeFila(pantalla);
        if (!t.Logical(mx::kFlag))
            continue;

        cXml = service::RequestSendMedicamentos(cuenta, RegistroDeFila(t, app), service::HeaderForm::Plain,
                                                service::kBlanksSales);
        const service::Reply reply = service::Exchange(objetos, cuenta, service::kOpSendMedicamentos, cXml, copias);
        if (reply.outcome == service::Outcome::SendFailure) {
            app.cXml = QString::fromStdString(cXml);
            espera.reset();
            objetos.Release();
            AvisaFallaEnvio(pantalla, sinRegistrar, reply);
            return false;
        }
        app.cMsgError = QString::fromStdString(reply.errorText);

        const Resultado r = Juzga(reply);
        r.exito ? ++ok : ++errores;
        GuardaMensaje(app.aMensajes, recno, r.mensaje);
        if (BloqueaFila(t, pantalla.plazoBloqueo))
            EscribeResultado(t, r);
        else
            sinRegistrar.push_back({recno, t.Text(mx::kGtin), t.Text(mx::kNroSerie), r.mensaje});
    }

    if (!cXml.empty())
        app.cXml = QString::fromStdString(cXml);
    service::WriteCopy(copias.folder, kCopiaVentasRes, respuestas);
    BorraInformadas(t);

    t.GoTop();
    if (pantalla.refrescaControles)
        pantalla.refrescaControles();
    MedidorACero(pantalla);
    ProcesaMensajes();
    GridAlPrincipio(pantalla);
    espera.reset();
    objetos.Release();

    AvisaFilasSinRegistrar(sinRegistrar);
    kit::ShowInformation(TextoResumen(ok, errores), QStringLiteral(" INFORMACION"));
    return true;
}

} // namespace tracing
