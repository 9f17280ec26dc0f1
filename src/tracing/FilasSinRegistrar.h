#pragma once
// Outcomes the service gave for rows that another program kept locked: they stay in the rows'
// messages and the user is told which rows could not be recorded.
#include <QString>
#include <vector>

namespace tracing {

struct FilaSinRegistrar {
    qint64 recno = 0;
    QString gtin;
    QString serie;
    QString resultado; // what would have been written
};

// Where the outcome of such a row stays: in the row's message, or only at the service (a cancellation).
enum class Resguardo { Mensaje, Servicio };

// The alert text naming each row; empty when there is none.
QString TextoFilasSinRegistrar(const std::vector<FilaSinRegistrar>& filas, Resguardo resguardo = Resguardo::Mensaje);
// Shows the alert when there is any row.
void AvisaFilasSinRegistrar(const std::vector<FilaSinRegistrar>& filas, Resguardo resguardo = Resguardo::Mensaje);

} // namespace tracing
