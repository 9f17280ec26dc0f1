#pragma once
// The check of the manual event form's GTIN field.
#include <QString>

class QAbstractButton;

namespace scan {

// Passes while the exit button is held down or the GTIN is blank; refuses a GTIN shorter than 14
// characters once its trailing blanks are removed. True lets the focus leave the field.
bool ValidaGtin(const QString& gtin, const QAbstractButton* salir);

} // namespace scan
