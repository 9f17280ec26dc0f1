#pragma once
// FilaPendiente: one transaction of the pending list, 17 columns by position (columns 1 and 2
// logical, the others text as the reply gives them). Report 1 reads the rows by position.
#include "shell/AppState.h"

#include <QList>
#include <functional>
#include <span>
#include <string_view>

namespace kit { struct ListColumn; }

namespace kit { class PackedRow; }

namespace reception {

class ValoresLista;

enum ColumnaPendiente {
    kPendConfirmar,           // 1 lConfirmar
    kPendAlertar,             // 2 lAlertar
    kPendIdGlobal,            // 3 id_transaccion_global
    kPendFecha,               // 4 f_transaccion
    kPendGtin,                // 5 gtin
    kPendSerie,               // 6 numero_serial
    kPendMedicamento,         // 7 medicamento, or "*" and a refusal
    kPendGlnOrigen,           // 8 gln_origen
    kPendRazonOrigen,         // 9 razon_social_origen
    kPendGlnDestino,          // 10 gln_destino
    kPendRazonDestino,        // 11 razon_social_destino
    kPendEvento,              // 12 d_evento
    kPendVencimiento,         // 13 vencimiento
    kPendFactura,             // 14 n_factura
    kPendRemito,              // 15 n_remito
    kPendIdTransaccion,       // 16 id_transaccion: the id answered
    kPendConfirmacion,        // 17 id_transac_asociada, or "ALERTADA"
    kColumnasPendiente
};

// The grid's columns: headers, widths, the two check columns and the colours of columns 2 and 7
// (`medicamento` gives a row's column 7, red when it begins with "*").
QList<kit::ListColumn> ColumnasPendiente(std::function<QString(int fila)> medicamento);

// The children of a getTransaccionesNoConfirmadas <list> element, in the order of columns 3 to 16.
std::span<const std::string_view> ElementosPendiente();
// A new row from the current element of those values: both ticks off, the 14 values, column 17 blank.
kit::PackedRow FilaPendienteDe(ValoresLista& valores);

} // namespace reception
