#include "tracing/AceptaRechazados.h"

#include "shell/KitAlert.h"
#include "service/Copies.h"
#include "service/Exchange.h"
#include "service/TransaccionesRequests.h"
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
    t.Put(mx::kProcesada, false);
    t.Commit();
    t.UnlockAll();
}

} // namespace

bool AceptaRechazados(VentasPantalla& pantalla)
{
    shell::AppState& app = shell::App();
    tables::Table& t = *pantalla.mxtraza;
    t.GoTop();
    if (!app.lFiltro)
        return PrimeraPulsacion(pantalla);

    service::ServiceObjects objetos;
    if (!shell::Conectar(objetos))
        return false;

    std::optional<kit::WaitCursor> espera(std::in_place);
    int ok = 0;
    int errores = 0;
    app.cMsgError.clear();
    RangoMedidor(pantalla, FilasGrid(pantalla));

    const service::ServiceAccount cuenta = app.Cuenta();
    std::string respuestas;
    const std::string carpeta = pantalla.carpetaCopias.toStdString();
    const service::CopyRule copiaConsulta{carpeta, {}, {}, &respuestas, {}};
    const service::CopyRule copiaConfirma{carpeta, kCopiaAceptaReq, {}, &respuestas, {}};
    std::vector<FilaSinRegistrar> sinRegistrar;

    auto fallaEnvio = [&](const service::Reply& falla) {
        espera.reset();
        objetos.Release();
        AvisaFallaEnvio(pantalla, sinRegistrar, falla);
        return false;
    };
    auto registra = [&](qint64 recno, const Escritura& e, const QString& mensaje) {
        if (BloqueaFila(t, pantalla.plazoBloqueo)) {
            Escribe(t, e);
            return;
        }
        // The outcome stays in the row's message.
        const QString resultado = mensaje.isEmpty() ? e.derror : mensaje;
        GuardaMensaje(app.aMensajes, recno, resultado);
        sinRegistrar.push_back({recno, t.Text(mx::kGtin), t.Text(mx::kNroSerie), resultado});
    };

    for (; !t.Eof(); t.Skip()) {
        const qint64 recno = t.RecNo();
        app.cMsgError.clear();
        PasoDeFila(pantalla);
        if (!t.Logical(mx::kFlag))
            continue;

        service::ConsultaNoConfirmadas consulta;
        consulta.arg5 = app.cGlnPropio.trimmed().toStdString();
        consulta.arg6 = t.Text(mx::kGtin).trimmed().toStdString();
        consulta.arg18 = t.Text(mx::kNroSerie).trimmed().toStdString();
        consulta.arg19 = "1";
        consulta.arg21 = "10";
        const std::string cXmlConsulta = service::RequestGetTransaccionesNoConfirmadas(cuenta, consulta);
        app.cXml = QString::fromStdString(cXmlConsulta);
        const service::Reply rc = service::Exchange(objetos, cuenta, service::kOpGetTransaccionesNoConfirmadas,
                                                    cXmlConsulta, copiaConsulta);
        if (rc.outcome == service::Outcome::SendFailure)
            return fallaEnvio(rc);
        app.cMsgError = QString::fromStdString(rc.errorText);
        const QString nrotran = t.Text(mx::kNroTran);

        if (rc.outcome == service::Outcome::ErrorReply) {
            ++errores;
            GuardaMensaje(app.aMensajes, recno,
                          MensajeRechazo(nrotran, app.cMsgError,
                                         QString::fromStdString(service::SecondDError(rc.text))));
            continue;
        }

        const std::string id = service::XmlGet("_id_transaccion", rc.text);
        if (service::IsBlank(id)) {
            ++errores;
            const QString mensaje = MensajeSinTransaccion(nrotran);
            GuardaMensaje(app.aMensajes, recno, mensaje);
            registra(recno, {QString::fromLatin1(kDerrorSinRecepcion), true}, mensaje);
            continue;
        }

        const std::string cXmlConfirma =
            service::RequestSendConfirmaTransacc(cuenta, app.cFechaHoy.toStdString(), id);
        app.cXml = QString::fromStdString(cXmlConfirma);
        const service::Reply rf =
            service::Exchange(objetos, cuenta, service::kOpSendConfirmaTransacc, cXmlConfirma, copiaConfirma);
        if (rf.outcome == service::Outcome::SendFailure)
            return fallaEnvio(rf);
        if (rf.outcome == service::Outcome::Answer && service::ResultadoIsTrue(rf.text)) {
            ++ok;
            registra(recno, {QString::fromLatin1(kDerrorAceptadoOk), false}, {});
        } else {
            ++errores;
            registra(recno, {QString::fromLatin1(kDerrorAceptacionRechazada), true}, {});
        }
    }

    service::WriteCopy(carpeta, kCopiaAceptaRes, respuestas);
    if (pantalla.refrescaControles)
        pantalla.refrescaControles();
    MedidorACero(pantalla);
    ProcesaMensajes();
    objetos.Release();

    AvisaFilasSinRegistrar(sinRegistrar);
    kit::ShowInformation(TextoResumen(ok, errores), QStringLiteral(" INFORMACION"));
    GridAlPrincipio(pantalla);
    espera.reset();
    return true;
}

} // namespace tracing
