#pragma once
// The history screen: the pharmacy's past transactions by state, dates and identifiers, and the
// cancellation of the selected row's transaction.
#include "queries/ConsultasPantalla.h"

namespace queries {

// The six state items, 27 characters each.
QStringList ItemsEstado();
// The state code of an item: its first character, empty for the item beginning with "0".
QString EstadoDeItem(const QString& item);

// Opens the screen "cancelatransaccion" modally over the main window; true when it closes.
bool CancelarTransacciones(const OpcionesConsultas& opciones = {});

} // namespace queries
