#pragma once
#include "service/Account.h"

#include <string>

namespace service {

inline constexpr char kOpGetTransaccionesWS[] = "getTransaccionesWS";
inline constexpr char kOpGetConsultaStock[] = "getConsultaStock";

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
std::string RequestGetTransaccionesWS(const ServiceAccount& account, const ConsultaHistorico& valores);

// The getConsultaStock request text for a GTIN (sent unchanged) and the own GLN: full header with its
// blank variant, page "1", offset "100", no line break after the envelope's closing tag.
std::string RequestGetConsultaStock(const ServiceAccount& account, const std::string& gtin,
                                    const std::string& glnPropio);

} // namespace service
