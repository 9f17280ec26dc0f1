#pragma once
// FilaPendiente: one transaction of the pending list, 17 columns by position (columns 1 and 2
// logical, the others text as the reply gives them). Report 1 reads the columns by their names in
// shell/ColumnasFilas.h.
#include "shell/AppState.h"
#include "shell/ColumnasFilas.h"

#include <QList>
#include <functional>
#include <span>
#include <string_view>

namespace kit { struct ListColumn; }

namespace kit { class PackedRow; }

namespace queries {

class ValoresLista;

using shell::ColumnaPendiente;
using enum shell::ColumnaPendiente;

// The grid's columns: headers, widths, the two check columns and the colours of columns 2 and 7
// (`medicamento` gives a row's column 7, red when it begins with "*").
QList<kit::ListColumn> ColumnasPendiente(std::function<QString(int fila)> medicamento);

// The children of a getTransaccionesNoConfirmadas <list> element, in the order of columns 3 to 16.
std::span<const std::string_view> ElementosPendiente();
// A new row from the current element of those values: both ticks off, the 14 values, column 17 blank.
kit::PackedRow FilaPendienteDe(ValoresLista& valores);

} // namespace queries
