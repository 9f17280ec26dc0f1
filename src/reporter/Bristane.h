#pragma once
#include "reporter/BristaneState.h"
#include "reporter/Cajas.h"

namespace reporter {

// The whole run of bristane: reports each record of the first argument and records its outcome in
// MXTRAZA, then shows the closing box. Returns the exit code (always 0). A blank or missing argument
// ends at once, before any other work. The boxes come from the box module (ModuloCajas.h), loaded on
// the first box only.
int Main(int argc, char** argv);

// The same run on a given state (tests shorten st.nEsperaTabla) with the given boxes; the values
// fixed at start are taken as usual.
int Main(BristaneState& st, Cajas& cajas, int argc, char** argv);

// The command-line argument as text: UTF-8 when its bytes are valid UTF-8, else Windows-1252
// (the back-office system's own code page).
QString LeeArgumento(const char* argumento);

} // namespace reporter
