/*
 * Checks the GTIN field as focus leaves it, refusing only a non-blank value that is too short
 * while the exit button is up.
 */
#include "scan/ValidaGtin.h"

#include "kit/EntryField.h"
#include "kit/MessageBoxes.h"
#include "scan/ParteCodigo.h"

namespace scan {

bool ValidaGtin(const QString& gtin, const QAbstractButton* salir)
{
    if (kit::HeldDown(salir) || TextoVacio(gtin))
        return true;
    qsizetype largo = gtin.size();
    // Only spaces at the end are dropped: "12345678901234  " counts 14 and passes, while a leading
    // blank still counts toward the length.
    while (largo > 0 && gtin.at(largo - 1) == QLatin1Char(' '))
        --largo;
    if (largo < 14) {
        kit::ShowAlert(QStringLiteral("GTIN INVALIDO..."), QStringLiteral("ERROR"));
        return false;
    }
    return true;
}

} // namespace scan
