#pragma once
#include "service/Account.h"

#include <string>

namespace service {

inline constexpr const char* kOpCancelacion = "sendCancelacTransaccParcial";

// The sendCancelacTransaccParcial request text (plain header): arg0 the id as given (not trimmed),
// arg1 cUsuario, arg2 cPassword, arg3 the GTIN trimmed, arg4 the serial trimmed, each line followed
// by its comment.
std::string RequestCancelacion(const service::ServiceAccount& account, const std::string& idTransaccion,
                               const std::string& gtin, const std::string& serie);

} // namespace service
