#pragma once
#include "reception/ConsultasPantalla.h"
#include "service/Account.h"

#include <string>

namespace reception {

inline constexpr char kOpGetTransaccionesWS[] = "getTransaccionesWS";
inline constexpr char kCopiaHistoricoReq[] = "ConsultaHistorico_Req.xml";
inline constexpr char kCopiaHistoricoRes[] = "ConsultaHistorico_Res.xml";

// The values a history query sends, as they go (the builder escapes them).
struct ConsultaHistorico {
    std::string nTransaccion; // arg2
    std::string glnOrigen;    // arg3
    std::string glnDestino;   // arg4
    std::string gtin;         // arg5
    std::string fechaDesde;   // arg7, dd/mm/yyyy
    std::string fechaHasta;   // arg8
    std::string remito;       // arg13
    std::string factura;      // arg14
    std::string estado;       // arg15: empty or "1" to "5"
};

// The getTransaccionesWS request text (plain header, its blank variant, arg16 always "1").
std::string RequestGetTransaccionesWS(const service::ServiceAccount& account, const ConsultaHistorico& valores);

// The history query's values from the application state's filters and the state code: the GLN
// filters by the state (empty: none; "3": the own GLN as destination; any other: as origin).
ConsultaHistorico ValoresHistorico(const shell::AppState& app, const QString& cEstado);

// One history query (first page only) into the screen's list, the row count into its count label.
// An error reply is shown and then listed as an answer. Returns false when the service objects
// were not made or the send failed, true otherwise.
bool ObtenerHistorico(ConsultaPantalla& pantalla, const QString& cEstado);

// Steps 6 and 7 of the query: the bar set up, then the walk over the reply's <list> elements.
void ListaHistorico(ConsultaPantalla& pantalla, std::string_view reply);

} // namespace reception
