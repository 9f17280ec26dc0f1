#pragma once
// The four list reports of the screens, shown in the print preview:
//   1 pending transactions, 2 history, 3 reception (rows of the screen's list, by position),
//   4 sales to trace (the open back-office table, from its current row to its end).
#include "shell/AppState.h"

#include <QString>
#include <memory>

class QWidget;

namespace kit {
class Report;
}
namespace tables {
class Table;
}

namespace reports {

// Where a report's rows come from: the list's rows (reports 1 to 3) or the open table (report 4).
struct FuenteInforme {
    const QList<shell::Fila>* filas = nullptr;
    tables::Table* tabla = nullptr;
};

// "TRANSACCIONES PENDIENTES", "HISTORICO DE TRANSACCIONES", "CONSULTA DE RECEPCION DE PEDIDOS",
// "VENTAS A TRAZAR"; empty for another number.
QString NombreDocumento(int nTipo);

// Report `nTipo` defined over `fuente` (`cEstado`: report 2's state line). Throws kit::Error for a
// number outside 1 to 4 or a missing source.
std::unique_ptr<kit::Report> DefineInforme(int nTipo, const QString& cEstado, const FuenteInforme& fuente);

// Builds report `nTipo`, renders it for the kit's default printer and shows it in the preview over
// `owner`; returns true once the preview is closed (also when nothing could be shown: no printer,
// no preview library, too wide and declined).
bool RptTraza(int nTipo, const QString& cEstado, const FuenteInforme& fuente, QWidget* owner);

// A-Z to a-z; every other character as it is.
QString Minusculas(const QString& text);

} // namespace reports
