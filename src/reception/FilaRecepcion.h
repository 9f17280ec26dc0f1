#pragma once
// One row of the reception list: 16 columns read by position (the report and the look-up and answer
// address them by their names in shell/ColumnasFilas.h).
#include "shell/AppState.h"
#include "shell/ColumnasFilas.h"

#include <QFont>
#include <QList>
#include <QString>
#include <functional>

namespace kit { struct ListColumn; }

namespace reception {

using shell::ColumnaRecepcion;
using enum shell::ColumnaRecepcion;

// Checks false, every text one blank.
shell::Fila FilaRecepcionEnBlanco();
// The blank row with a package's GTIN and serial.
shell::Fila FilaPaquete(const QString& gtin, const QString& serial);

// The list's columns: headers, widths, check cells, the editable GTIN and serial, the colours of the
// alert column and of the medicine (red when it begins with "*"); `medicamento` gives a row's medicine
// text to that rule.
QList<kit::ListColumn> ColumnasRecepcion(std::function<QString(int fila)> medicamento);

} // namespace reception
