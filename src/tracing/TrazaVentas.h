#pragma once
// The sales screen: the back-office dispensation table MXTRAZA, one row per unit sold, with its
// batch send, the acceptance of refused sales, the cancellation of a row's transaction, mark-all,
// delete and print.
#include "tracing/BloqueoFila.h"

#include <chrono>

namespace tracing {

struct OpcionesVentas {
    // How long an outcome already given waits for a row another program holds.
    std::chrono::milliseconds plazoBloqueo = kPlazoBloqueo;
};

// Opens the screen "ventas" modally over the main window and returns when it closes: true, or
// false when no table could be opened (the screen then does not show).
bool TrazaVentas(const OpcionesVentas& opciones = {});

} // namespace tracing
