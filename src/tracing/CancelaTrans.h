#pragma once
#include "tracing/VentasPantalla.h"

#include <QString>
#include <optional>

namespace tracing {

inline constexpr char kCopiaCancelaReq[] = "CancelaTransaccion_Req.xml";
inline constexpr char kCopiaCancelaRes[] = "CancelaTransaccion_Res.xml";

// Asks the service to cancel one reported transaction (sendCancelacTransaccParcial), after the
// user confirms. The id goes as given (a sales row passes NROTRAN with its trailing blanks).
// Mode 1 (sales screen, `ventas` given): an accepted cancellation resets the current row of MXTRAZA
// to a sale never sent. Mode 0 (history screen): no table changes. The calling screen's grid
// (oListado) is redrawn and focused at the end.
// Returns nothing when the user declines, false when the send failed, true otherwise.
std::optional<bool> CancelaTrans(const QString& idTransaccion, const QString& gtin, const QString& serie,
                                 int modo = 0, VentasPantalla* ventas = nullptr);

} // namespace tracing
