#pragma once
#include "tracing/VentasPantalla.h"

namespace tracing {

inline constexpr char kCopiaVentasReq[] = "SendVentas_Req.xml";
inline constexpr char kCopiaVentasRes[] = "SendVentas_Res.xml";

// The send button of the sales screen: every ticked row of MXTRAZA is reported with
// sendMedicamentos, its outcome written into the row and into aMensajes; then every row reported
// without error is deleted and a summary is shown. Returns false when a send failed (the batch
// then ends at once) or the service objects could not be made.
bool SendVentas(VentasPantalla& pantalla);

} // namespace tracing
