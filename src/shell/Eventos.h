#pragma once
#include <QString>
#include <QStringList>

namespace tables {
class Table;
}

namespace shell {

inline constexpr char kTablaEventos[] = "EVENTOS";

// One row of the event catalogue EVENTOS, fields as stored (full width).
struct FilaEvento {
    QString id;      // ID, 3 characters
    QString evento;  // EVENTO
    QString informa; // INFORMA
    QString origen;  // ORIGEN
    QString destino; // DESTINO
};

inline constexpr int kLargoItemEvento = 115;

// The number a code starts with, leading blanks skipped; 0 when it does not start with a digit.
int ValorCodigo(const QString& codigo);

// The agent-type filters: which catalogue rows the event list and the maintenance grid offer.
bool PasaFiltroEventos(const QString& codigo, int nTipoAgente);
bool PasaFiltroMantenimiento(const QString& codigo, int nTipoAgente);

// One entry of the event list: exactly 115 characters.
QString ItemEvento(const FilaEvento& fila);

// The event list built from catalogue rows in stored order, filtered by agent type.
QStringList ListaEventos(const QList<FilaEvento>& filas, int nTipoAgente);

// The visible rows of the open catalogue from the first, fields at full width; the current row moves.
QList<FilaEvento> LeeEventos(tables::Table& eventos);

// Start-up load of the event list: sets nTipoAgente from [User] tipo, reads EVENTOS
// (opened shared, closed again) and rebuilds aEventos. Returns true. An open refused because the file
// is in use leaves an empty list; a missing file throws tables::TableError.
bool CargaEventos();

} // namespace shell
