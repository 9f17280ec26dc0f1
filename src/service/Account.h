#pragma once
#include "platform/HttpRequest.h"

#include <string>

namespace service {

// The endpoint and the two accounts every request needs. Each program fills one from
// its application state and passes it to the builders and the exchange.
struct ServiceAccount {
    std::string cUrl;          // endpoint: POST target and SOAPAction prefix
    std::string cNamespace;    // namespace of the operation element
    std::string cUsuario;      // pharmacy's service user (request body)
    std::string cPassword;     // pharmacy's service password (request body)
    std::string cWsseUsuario;  // WS-Security header account
    std::string cWssePassword;
    platform::HttpLimits limits; // time-outs and reply cap of every exchange
};

} // namespace service
