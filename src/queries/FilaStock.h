#pragma once
// FilaStock: one unit in stock, 5 text columns by position, shown only by the stock screen's grid.
#include "shell/AppState.h"

#include <QList>
#include <string_view>

namespace kit { struct ListColumn; }

namespace queries {

enum ColumnaStock {
    kStockGtin,         // 1 gtin: the GTIN asked
    kStockSerie,        // 2 serie
    kStockMedicamento,  // 3 medicamento (nombre)
    kStockPresentacion, // 4 presentacion
    kStockForma,        // 5 forma
    kColumnasStock
};

QList<kit::ListColumn> ColumnasStock();

// The row of one <list> element of a getConsultaStock reply for the GTIN asked.
shell::Fila FilaStockDe(const QString& gtin, std::string_view slice);

} // namespace queries
