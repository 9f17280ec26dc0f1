#pragma once
// The reception screen's import popup, the import of a wholesaler's delivery file and the removal of
// a row of the list.
#include "reception/RecepcionPantalla.h"

class QAbstractButton;

namespace reception {

// The popup of kind 2 under the import button: the three wholesalers, only "Droguería Sur" enabled.
// It opens without waiting; its items play no click.
void MenuBar(int tipo, QAbstractButton* boton, RecepcionPantalla& pantalla);

// The import of wholesaler `tipo`'s delivery file (only kind 1 has a format). A file that cannot be
// read is named in a box and leaves the list as it was.
void ImportarDatos(RecepcionPantalla& pantalla, int tipo = 1);

// Removes row `fila` after the user agrees; the last row gone, the list is the blank row again and
// the look-up button is disabled. True.
bool BorraRegistro(RecepcionPantalla& pantalla, int fila, QAbstractButton* consultar);

} // namespace reception
