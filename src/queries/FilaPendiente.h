#pragma once
// FilaPendiente: one transaction of the pending list, 17 columns by position (columns 1 and 2
// logical, the others text as the reply gives them). Report 1 reads the columns by their names in
// shell/ColumnasFilas.h.
#include "shell/AppState.h"
#include "shell/ColumnasFilas.h"

#include <QList>
#include <functional>
#include <string_view>

namespace kit { struct ListColumn; }

namespace queries {

using shell::ColumnaPendiente;
using enum shell::ColumnaPendiente;

// The grid's columns: headers, widths, the two check columns and the colours of columns 2 and 7
// (`medicamento` gives a row's column 7, red when it begins with "*").
QList<kit::ListColumn> ColumnasPendiente(std::function<QString(int fila)> medicamento);

// A new row from one <list> element of a getTransaccionesNoConfirmadas reply: both ticks off, the 14
// values, column 17 blank.
shell::Fila FilaPendienteDe(std::string_view slice);

} // namespace queries
