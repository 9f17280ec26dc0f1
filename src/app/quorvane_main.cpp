#include "kit/Guarded.h"
#include "shell/IngresoDeDatos.h"
#include "shell/Main.h"
#include "shell/ModificaDbf.h"
#include "shell/Pantallas.h"
#include "tracing/TrazaVentas.h"

#include <QAbstractButton>

int main(int argc, char* argv[])
{
    kit::Application qapp(argc, argv);

    // What the bar buttons and menu items open: each screen's owner sets its entry here.
    shell::Pantallas pantallas;
    pantallas.ventas = [] { tracing::TrazaVentas(); };
    pantallas.datos = [](QWidget* boton) { shell::IngresoDeDatos(qobject_cast<QAbstractButton*>(boton)); };
    pantallas.baseGlns = [] { shell::ModificaDbf(shell::kBaseGlns); };
    pantallas.baseEventos = [] { shell::ModificaDbf(shell::kBaseEventos); };

    return shell::MAIN(pantallas);
}
