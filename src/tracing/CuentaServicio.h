#pragma once
#include "service/Account.h"

namespace tracing {

// The endpoint and the two accounts of the application state, as the service takes them.
service::ServiceAccount CuentaServicio();

} // namespace tracing
