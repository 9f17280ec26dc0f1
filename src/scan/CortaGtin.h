#pragma once
// The check of the stock screen's code field: takes the GTIN out of a typed GTIN or a scanned code.
#include <QString>

class QAbstractButton;

namespace scan {

// `texto` is the field's text as typed (leading blanks included). The GTIN is characters 3 to 16
// when the text begins with "01", else characters 1 to 14; anything after it is ignored. A GTIN of
// 14 characters goes to `cCod` and enables the search button; a shorter one empties `cCod` and
// keeps the focus. Passes at once while the exit button is held down.
bool CortaGtin(const QString& texto, QString& cCod, QAbstractButton* buscar, const QAbstractButton* salir);

} // namespace scan
