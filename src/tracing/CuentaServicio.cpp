/*
 * Copies the endpoint, the namespace and both sets of credentials from the shared application
 * state into a new ServiceAccount, converting each QString to std::string.
 */
#include "tracing/CuentaServicio.h"

#include "shell/AppState.h"

namespace tracing {

service::ServiceAccount CuentaServicio()
{
    const shell::AppState& app = shell::App();
    service::ServiceAccount cuenta;
    cuenta.cUrl = app.cUrl.toStdString();
    cuenta.cNamespace = app.cNamespace.toStdString();
    cuenta.cUsuario = app.cUsuario.toStdString();
    cuenta.cPassword = app.cPassword.toStdString();
    cuenta.cWsseUsuario = app.cWsseUsuario.toStdString();
    cuenta.cWssePassword = app.cWssePassword.toStdString();
    return cuenta;
}

} // namespace tracing
