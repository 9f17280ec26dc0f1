#pragma once
// FilaStock: one unit in stock, 5 text columns by position, shown only by the stock screen's grid.
#include "shell/AppState.h"

#include <QList>
#include <span>
#include <string_view>

namespace kit { struct ListColumn; }

namespace kit { class PackedRow; }

namespace queries {

class ValoresLista;

enum ColumnaStock {
    kStockGtin,         // 1 gtin: the GTIN asked
    kStockSerie,        // 2 serie
    kStockMedicamento,  // 3 medicamento (nombre)
    kStockPresentacion, // 4 presentacion
    kStockForma,        // 5 forma
    kColumnasStock
};

QList<kit::ListColumn> ColumnasStock();

// The children of a getConsultaStock <list> element that the row takes: serie, nombre, presentacion, forma.
std::span<const std::string_view> ElementosStock();
// The row of the current element for the GTIN asked.
kit::PackedRow FilaStockDe(const QString& gtin, ValoresLista& valores);

} // namespace queries
