#pragma once
// The stock screen: the units of one product (by GTIN) that the service counts in the pharmacy's stock.
#include "queries/ConsultasPantalla.h"

namespace queries {

// Opens the screen "stock" modally over the main window; true when it closes. It opens no table.
bool Stock(const OpcionesConsultas& opciones = {});

} // namespace queries
