/*
 * Builds the kit application, fills a shell::Pantallas with what each screen entry runs, lets the
 * reference screens set theirs on the same table, then runs the shell's main loop with it.
 */
#include "kit/Guarded.h"
#include "reception/RecibeProductos.h"
#include "queries/HistoricoPantalla.h"
#include "queries/PendientesPantalla.h"
#include "queries/StockPantalla.h"
#include "shell/Main.h"
#include "shell/Pantallas.h"
#include "shell/PantallasReferencias.h"
#include "tracing/TrazaManual.h"
#include "tracing/TrazaVentas.h"

int main(int argc, char* argv[])
{
    kit::Application qapp(argc, argv);

    // What the bar buttons and menu items open: each screen's owner sets its entry here.
    shell::Pantallas pantallas;
    pantallas.recepcion = [] { reception::RecibeProductos(); };
    pantallas.ventas = [] { tracing::TrazaVentas(); };
    pantallas.trazaManual = [] { tracing::TrazaManual(); };
    pantallas.pendientes = [] { queries::ConsultaPendientes(); };
    pantallas.historico = [] { queries::CancelarTransacciones(); };
    pantallas.stock = [] { queries::Stock(); };
    // Runs after the fixed entries are set, so MAIN receives them and the reference screens'
    // entries together.
    shell::PonPantallasDeReferencias(pantallas);

    return shell::MAIN(pantallas);
}
