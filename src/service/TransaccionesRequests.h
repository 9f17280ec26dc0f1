#pragma once
#include "service/Account.h"

#include <string>

namespace service {

// Values of a getTransaccionesNoConfirmadas query, as the caller wants them sent (the
// builder escapes, it does not trim). arg3, arg7, arg10 to arg13 and arg17 are always empty.
struct ConsultaNoConfirmadas {
    std::string arg2;  // global transaction id filter
    std::string arg4;  // origin GLN filter
    std::string arg5;  // destination GLN filter
    std::string arg6;  // GTIN
    std::string arg8;  // date from, dd/mm/yyyy
    std::string arg9;  // date to, dd/mm/yyyy
    std::string arg14; // delivery-note filter
    std::string arg15; // invoice filter
    std::string arg16; // "" or "1"
    std::string arg18; // serial number
    std::string arg19 = "1";  // page asked
    std::string arg21 = "10"; // offset: "10" or "100"
};

// The request texts (cXml) of the three query and answer operations, full header form.
std::string RequestGetTransaccionesNoConfirmadas(const ServiceAccount& account, const ConsultaNoConfirmadas& values);
// cFechaHoy goes to f_operacion, the id to p_ids_transac. No CR LF after the last line.
std::string RequestSendConfirmaTransacc(const ServiceAccount& account, const std::string& cFechaHoy,
                                        const std::string& idTransaccion);
std::string RequestSendAlertaTransacc(const ServiceAccount& account, const std::string& idTransaccion);

inline constexpr const char* kOpGetTransaccionesNoConfirmadas = "getTransaccionesNoConfirmadas";
inline constexpr const char* kOpSendConfirmaTransacc = "sendConfirmaTransacc";
inline constexpr const char* kOpSendAlertaTransacc = "sendAlertaTransacc";

} // namespace service
