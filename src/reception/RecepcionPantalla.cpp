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
#include "shell/AvisosEnvio.h"

#include <algorithm>

namespace reception {

namespace {

constexpr qint64 kMsPorCuadro = 200;

} // namespace

void Medidor::Rango(int maximo)
{
    posicion_ = 0;
    movido_.invalidate();
    if (!barra_)
        return;
    // A range of 0 to 0 would turn the bar into a busy indicator: an empty pass keeps a bar at 0.
    barra_->setRange(0, std::max(maximo, 1));
    barra_->setValue(0);
}

void Medidor::Pon(int posicion)
{
    posicion_ = posicion;
    const bool final = barra_ && posicion_ >= barra_->maximum();
    if (!final && movido_.isValid() && movido_.elapsed() < kMsPorCuadro)
        return;
    movido_.start();
    if (barra_)
        barra_->setValue(std::min(posicion_, barra_->maximum()));
    kit::ProcessPendingMessages();
}

void Medidor::ACero()
{
    posicion_ = 0;
    if (barra_)
        barra_->setValue(0);
    kit::ProcessPendingMessages();
}

void Medidor::AlDia()
{
    movido_.start();
    if (barra_)
        barra_->setValue(std::min(posicion_, barra_->maximum()));
}

void ListaAlPrincipio(RecepcionPantalla& pantalla)
{
    if (!pantalla.listado)
        return;
    pantalla.listado->refresh();
    pantalla.listado->goTop();
    pantalla.listado->viewport()->update();
    pantalla.listado->setFocus();
}

bool Pasada::Empieza()
{
    if (!shell::Conectar(objetos_))
        return false;
    espera_.emplace();
    if (pantalla_.listado)
        pantalla_.listado->goTop();
    return true;
}

void Pasada::Corta()
{
    espera_.reset();
    objetos_.Release();
}

bool Pasada::Recorre(int filas, const std::function<bool(int n)>& fila)
{
    for (int n = 0; n < filas; ++n) {
        if (!fila(n))
            return false;
    }
    return true;
}

void Pasada::FallaEnvio()
{
    medidor_.AlDia();
    Corta();
    kit::ShowAlert(QString::fromUtf8(shell::kSinConexion), QString::fromLatin1(shell::kTituloError));
}

void Pasada::Termina(const char* copia, const std::string& texto)
{
    if (!texto.empty())
        service::WriteCopy(Carpeta(), copia, texto);
    espera_.reset();
    medidor_.ACero();
    ListaAlPrincipio(pantalla_);
    objetos_.Release();
}

bool RespondeFilas(Pasada& pasada, const ColumnasRespuesta& columnas, const char* copiaPedido,
                   const char* copiaRespuestas,
                   const std::function<void(kit::ListArrayModel&, int n, const std::string& asociada)>& anota)
{
    shell::AppState& app = shell::App();
    kit::ListArrayModel& filas = *pasada.Filas();
    pasada.Barra().Rango(filas.rowCount());
    const service::ServiceAccount cuenta = app.Cuenta();
    const std::string cFechaHoy = app.cFechaHoy.toStdString();
    std::string respuestas;
    const service::CopyRule copias{pasada.Carpeta(), copiaPedido, {}, &respuestas, "\r\n"};
    const bool completa = pasada.Recorre(filas.rowCount(), [&](int n) {
        pasada.Barra().Pon(n + 1);
        const bool confirma = filas.cell(n, columnas.confirmar).toBool();
        if (!confirma && !filas.cell(n, columnas.alertar).toBool())
            return true;
        const std::string id = filas.cell(n, columnas.id).toString().toStdString();
        const std::string cXml = confirma ? service::RequestSendConfirmaTransacc(cuenta, cFechaHoy, id)
                                          : service::RequestSendAlertaTransacc(cuenta, id);
        app.cXml = QString::fromStdString(cXml);
        const service::Reply reply = service::Exchange(
            pasada.Objetos(), cuenta, confirma ? service::kOpSendConfirmaTransacc : service::kOpSendAlertaTransacc,
            cXml, copias);
        if (reply.outcome == service::Outcome::SendFailure) {
            pasada.FallaEnvio();
            return false;
        }
        if (reply.outcome == service::Outcome::ErrorReply)
            filas.setCell(n, columnas.medicamento,
                          QStringLiteral("*") + QString::fromStdString(reply.errorText).toLower());
        else
            anota(filas, n, service::XmlGet("id_transac_asociada", reply.text));
        return true;
    });
    if (completa)
        pasada.Termina(copiaRespuestas, respuestas);
    return completa;
}

} // namespace reception
