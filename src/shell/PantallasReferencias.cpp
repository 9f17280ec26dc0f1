#include "shell/PantallasReferencias.h"

#include "shell/IngresoDeDatos.h"
#include "shell/ModificaDbf.h"

#include <QAbstractButton>

namespace shell {

// Fills only the three entries this folder owns, leaving the other screens in the struct as they
// were.
void PonPantallasDeReferencias(Pantallas& pantallas)
{
    pantallas.datos = [](QWidget* boton) { IngresoDeDatos(qobject_cast<QAbstractButton*>(boton)); };
    pantallas.baseGlns = [] { ModificaDbf(kBaseGlns); };
    pantallas.baseEventos = [] { ModificaDbf(kBaseEventos); };
}

} // namespace shell
