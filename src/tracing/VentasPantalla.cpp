#include "tracing/VentasPantalla.h"

#include "kit/ListControl.h"
#include "kit/ListTableModel.h"
#include "kit/Busy.h"
#include "kit/MessageBoxes.h"
#include "shell/AvisosEnvio.h"
#include "tracing/VentasTextos.h"

#include <algorithm>

namespace tracing {

int FilasGrid(const VentasPantalla& pantalla)
{
    if (!pantalla.listado)
        return 0;
    if (kit::ListTableModel* modelo = pantalla.listado->tableModel())
        modelo->fetchAll();
    return pantalla.listado->rowCount();
}

namespace {

constexpr qint64 kMsPorCuadro = 100;

} // namespace

void RangoMedidor(VentasPantalla& pantalla, int maximo)
{
    pantalla.posicionMedidor = 0;
    pantalla.medidorMovido.invalidate();
    if (!pantalla.medidor)
        return;
    // A range of 0 to 0 would turn the bar into a busy indicator: an empty pass keeps a bar at 0.
    pantalla.medidor->setRange(0, std::max(maximo, 1));
    pantalla.medidor->setValue(0);
}

void PasoDeFila(VentasPantalla& pantalla)
{
    ++pantalla.posicionMedidor;
    const bool ultimo = pantalla.medidor && pantalla.posicionMedidor >= pantalla.medidor->maximum();
    if (ultimo || !pantalla.medidorMovido.isValid() || pantalla.medidorMovido.elapsed() >= kMsPorCuadro) {
        MedidorAlDia(pantalla);
        ProcesaMensajes();
    }
}

void MedidorAlDia(VentasPantalla& pantalla)
{
    pantalla.medidorMovido.start();
    if (pantalla.medidor)
        pantalla.medidor->setValue(std::min(pantalla.posicionMedidor, pantalla.medidor->maximum()));
}

void MedidorACero(VentasPantalla& pantalla)
{
    pantalla.posicionMedidor = 0;
    if (pantalla.medidor)
        pantalla.medidor->setValue(0);
}

void ProcesaMensajes()
{
    kit::ProcessPendingMessages();
}

void RelePantalla(VentasPantalla& pantalla)
{
    if (pantalla.listado)
        pantalla.listado->refresh();
}

void GridAlPrincipio(VentasPantalla& pantalla)
{
    if (!pantalla.listado)
        return;
    pantalla.listado->refresh();
    pantalla.listado->goTop();
    if (pantalla.filaCambiada)
        pantalla.filaCambiada();
    pantalla.listado->viewport()->update();
    pantalla.listado->setFocus();
}

void AvisaFallaEnvio(VentasPantalla& pantalla, const std::vector<FilaSinRegistrar>& sinRegistrar,
                     const service::Reply& falla)
{
    MedidorAlDia(pantalla);
    RelePantalla(pantalla);
    shell::MuestraFallaEnvio(falla);
    AvisaFilasSinRegistrar(sinRegistrar);
}

} // namespace tracing
