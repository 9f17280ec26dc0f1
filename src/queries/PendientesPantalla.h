#pragma once
// The pending-transactions screen: filters, one page of the transactions the service holds as not
// yet confirmed, paging, ticks to confirm or alert, and the answering of the ticked rows.
#include "queries/ConsultasPantalla.h"

namespace queries {

// Opens the screen "consultapendientes" modally over the main window; true when it closes.
bool ConsultaPendientes(const OpcionesConsultas& opciones = {});

} // namespace queries
