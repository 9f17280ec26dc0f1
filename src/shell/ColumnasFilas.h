#pragma once
// The columns of the list rows (shell::Fila) that the screens fill and the list reports print: one
// enumeration per list, so that the screens and the reports read a column by the same name.

namespace shell {

// FilaRecepcion: the reception list, 16 columns (report 3).
enum ColumnaRecepcion {
    kConfirmar,            // L: confirm the transaction
    kAlertar,              // L: alert it
    kIdTransaccion,        // the id to confirm or alert
    kFechaEvento,
    kGtin,
    kNumeroSerial,
    kMedicamento,          // the medicine, "* NO ENCONTRADA", or "*" and the refusal
    kGlnOrigen,
    kRazonSocialOrigen,
    kGlnDestino,
    kRazonSocialDestino,
    kDescripcionEvento,
    kVencimiento,
    kFactura,
    kIdTransaccionGlobal,
    kIdTransacAsociada,    // the confirmation number
    kColumnasRecepcion
};

// FilaPendiente: the pending list, 17 columns (report 1).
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

// FilaHistorico: the history list, 16 columns (report 2).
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

} // namespace shell
