#pragma once
// The screens of this folder that the main window opens: the settings screen from the bar button
// "DATOS", the maintenance screen from the two items of the menu "BASES DE DATOS".
#include "shell/Pantallas.h"

namespace shell {

void PonPantallasDeReferencias(Pantallas& pantallas);

} // namespace shell
