#pragma once
#include <chrono>

namespace tables { class Table; }

namespace tracing {

// How long an outcome the service has already given waits for its row when another program holds
// the row's lock.
inline constexpr std::chrono::milliseconds kPlazoBloqueo{3000};

// Locks the current row of `tabla`. While another program holds it, tries again every few
// milliseconds until `plazo` has passed, letting the window process its messages meanwhile.
// Returns whether the row is locked.
bool BloqueaFila(tables::Table& tabla, std::chrono::milliseconds plazo);

} // namespace tracing
