/*
 * Grid helpers that the send, acceptance and cancellation passes use through a VentasPantalla.
 * Each one checks for a missing grid before touching it, since listado is a QPointer and becomes
 * null once its widget is destroyed.
 */
#include "tracing/VentasPantalla.h"

#include "kit/ListControl.h"
#include "kit/ListTableModel.h"
#include "kit/Busy.h"
#include "kit/MessageBoxes.h"
#include "shell/KitAlert.h"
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
    // The row-change rule runs after goTop, so the message box follows the new first row.
    if (pantalla.filaCambiada)
        pantalla.filaCambiada();
    pantalla.listado->viewport()->update();
    pantalla.listado->setFocus();
}

void AvisaFallaEnvio(VentasPantalla& pantalla, const std::vector<FilaSinRegistrar>& sinRegistrar,
                     const service::Reply& falla)
{
    pantalla.medidor.Show();
    RelePantalla(pantalla);
    shell::MuestraFallaEnvio(falla);
    AvisaFilasSinRegistrar(sinRegistrar);
}

} // namespace tracing
