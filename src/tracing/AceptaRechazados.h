#pragma once
#include "tracing/VentasPantalla.h"

namespace tracing {

inline constexpr char kCopiaAceptaReq[] = "AceptaVentasRechazadas_Req.xml";
inline constexpr char kCopiaAceptaRes[] = "AceptaVentasRechazadas_Res.xml";

// The acceptance button of the sales screen (after it has disabled the send button).
// First press (lFiltro false): narrows MXTRAZA to the rows refused for an unconfirmed reception.
// Later presses: for each ticked row in view, looks up the pending transaction of the unit and
// confirms it, writing the outcome into the row. Returns false when a send failed or the service
// objects could not be made.
bool AceptaRechazados(VentasPantalla& pantalla);

} // namespace tracing
