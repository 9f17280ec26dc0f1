#pragma once
// The failure kinds of the service, as the simulator plays them, for the tables of fault tests.
#include "simulator/Simulator.h"

namespace fallas {

struct Falla {
    const char* nombre;
    tracesim::FaultKind tipo;
    int demoraMs;
    bool fallaEnvio; // false: an error reply, the row or record is refused and the pass goes on
};

inline constexpr Falla kFallas[] = {
    {"refused connection", tracesim::FaultKind::Refuse, 0, true},
    {"no data", tracesim::FaultKind::Delay, 1500, true},
    {"trickle", tracesim::FaultKind::Trickle, 40, true},
    {"endless body", tracesim::FaultKind::Endless, 0, true},
    {"reset half-way", tracesim::FaultKind::Cut, 0, true},
    {"html page", tracesim::FaultKind::Html, 0, true},
    {"empty reply", tracesim::FaultKind::Empty, 0, true},
    {"soap fault", tracesim::FaultKind::SoapFault, 0, false},
    {"_d_error", tracesim::FaultKind::DError, 0, false},
};

} // namespace fallas
