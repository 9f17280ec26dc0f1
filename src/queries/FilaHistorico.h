#pragma once
// FilaHistorico: one row of the history list, 16 text columns by position. Report 2 reads the
// columns by their names in shell/ColumnasFilas.h.
#include "shell/AppState.h"
#include "shell/ColumnasFilas.h"

#include <QList>
#include <span>
#include <string_view>

namespace kit { struct ListColumn; }

namespace kit { class PackedRow; }

namespace queries {

class ValoresLista;

using shell::ColumnaHistorico;
using enum shell::ColumnaHistorico;

// The list's columns: headers, widths; column 2 in the bold font with a red header.
QList<kit::ListColumn> ColumnasHistorico();

// The row of the <list> element a slice starts with (each value the first occurrence at or after the
// slice's start). A dispensation event ("DISPENSACION" at the start of _d_evento) names the
// destination "PACIENTE".
// The children of a getTransaccionesWS <list> element, in the order of the columns.
std::span<const std::string_view> ElementosHistorico();
kit::PackedRow FilaHistoricoDe(ValoresLista& valores);

} // namespace queries
