#include "tracing/VentasPantalla.h"

#include "kit/ListControl.h"
#include "kit/ListTableModel.h"
#include "kit/Busy.h"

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

void RangoMedidor(VentasPantalla& pantalla, int maximo)
{
    if (!pantalla.medidor)
        return;
    // A range of 0 to 0 would turn the bar into a busy indicator: an empty pass keeps a bar at 0.
    pantalla.medidor->setRange(0, std::max(maximo, 1));
    pantalla.medidor->setValue(0);
}

void AvanzaMedidor(VentasPantalla& pantalla)
{
    if (pantalla.medidor && pantalla.medidor->value() < pantalla.medidor->maximum())
        pantalla.medidor->setValue(pantalla.medidor->value() + 1);
}

void MedidorACero(VentasPantalla& pantalla)
{
    if (pantalla.medidor)
        pantalla.medidor->setValue(0);
}

void ProcesaMensajes()
{
    kit::ProcessPendingMessages();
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

} // namespace tracing
