#pragma once
// MAIN: the start-up, event loop and shut-down of quorvane.
#include "shell/Pantallas.h"

namespace shell {

// Runs the program inside an existing QApplication; returns the exit code.
int MAIN(const Pantallas& pantallas);

} // namespace shell
