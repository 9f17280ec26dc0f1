#pragma once
// Outcomes the service gave for rows that another program kept locked: they stay in the rows'
// messages and the user is told which rows could not be recorded.
#include "service/Account.h"

#include <QString>
#include <vector>

namespace tracing {

struct FilaSinRegistrar {
    qint64 recno = 0;
    QString gtin;
    QString serie;
    QString resultado; // what would have been written
};

// The alert text naming each row; empty when there is none.
QString TextoFilasSinRegistrar(const std::vector<FilaSinRegistrar>& filas);
// Shows the alert when there is any row.
void AvisaFilasSinRegistrar(const std::vector<FilaSinRegistrar>& filas);

// The endpoint and accounts of the application state.
service::ServiceAccount CuentaServicio();

} // namespace tracing
