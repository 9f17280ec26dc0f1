#include "reception/RecepcionPantalla.h"

#include "kit/Busy.h"
#include "kit/ListControl.h"
#include "kit/MessageBoxes.h"
#include "service/Copies.h"
#include "shell/KitAlert.h"
#include "tracing/VentasTextos.h"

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

void Pasada::FallaEnvio()
{
    Corta();
    kit::ShowAlert(QString::fromUtf8(tracing::kSinConexion), QString::fromLatin1(tracing::kTituloError));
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

} // namespace reception
