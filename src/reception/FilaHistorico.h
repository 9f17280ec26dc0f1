#pragma once
// FilaHistorico: one row of the history list, 16 text columns by position. Report 2 reads the rows
// by position.
#include "shell/AppState.h"

#include <QList>
#include <span>
#include <string_view>

namespace kit { struct ListColumn; }

namespace kit { class PackedRow; }

namespace reception {

class ValoresLista;

enum ColumnaHistorico {
    kHistFecha,           // 1 f_transaccion
    kHistIdGlobal,        // 2 id_transaccion_global
    kHistIdTransaccion,   // 3 id_transaccion
    kHistEvento,          // 4 d_evento
    kHistMedicamento,     // 5 medicamento
    kHistGtin,            // 6 gtin
    kHistSerie,           // 7 numero_serial
    kHistLote,            // 8 lote
    kHistVencimiento,     // 9 vencimiento
    kHistFactura,         // 10 n_factura
    kHistRemito,          // 11 n_remito
    kHistPrograma,        // 12 d_programa
    kHistGlnDestino,      // 13 gln_destino
    kHistRazonDestino,    // 14 razon_social_destino, or "PACIENTE"
    kHistGlnOrigen,       // 15 gln_origen
    kHistRazonOrigen,     // 16 razon_social_origen
    kColumnasHistorico
};

// The list's columns: headers, widths; column 2 in the bold font with a red header.
QList<kit::ListColumn> ColumnasHistorico();

// The row of the <list> element a slice starts with (each value the first occurrence at or after the
// slice's start). A dispensation event ("DISPENSACION" at the start of _d_evento) names the
// destination "PACIENTE".
// The children of a getTransaccionesWS <list> element, in the order of the columns.
std::span<const std::string_view> ElementosHistorico();
kit::PackedRow FilaHistoricoDe(ValoresLista& valores);

} // namespace reception
