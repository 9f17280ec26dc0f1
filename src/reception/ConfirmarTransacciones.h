#pragma once
// The reception answer: the confirmation or the alert of every ticked row's transaction.
#include "reception/RecepcionPantalla.h"

namespace reception {

// False when the service objects cannot be made and on a send failure (the rows answered so far
// keep their updates); true otherwise. A refused answer only marks its row.
bool ConfirmarTransacciones(RecepcionPantalla& pantalla);

} // namespace reception
