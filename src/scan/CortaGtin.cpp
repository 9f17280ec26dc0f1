/*
 * Checks the stock screen's code field and cuts the GTIN out of it into cCod. When the GTIN is
 * complete, it redisplays the screen and enables the search button.
 */
#include "scan/CortaGtin.h"

#include "kit/EntryField.h"
#include "kit/MessageBoxes.h"
#include "scan/AvisosCodigo.h"
#include "scan/ParteCodigo.h"

#include <QAbstractButton>

namespace scan {

bool CortaGtin(const QString& texto, QString& cCod, QAbstractButton* buscar, const QAbstractButton* salir)
{
    if (kit::HeldDown(salir))
        return true;
    if (TextoVacio(texto)) {
        kit::ShowStop(QStringLiteral("DEBE INGRESAR UN GTIN VALIDO..."), QStringLiteral(" ERROR"));
        return false;
    }
    const bool conPrefijo = texto.startsWith(QStringLiteral("01"));
    // Blanks inside the cut are trimmed before the length test. For example, "0112345678901234"
    // gives "12345678901234", but "01123456 " leaves 6 characters and fails.
    const QString codigo = SinBlancos(conPrefijo ? texto.mid(2, 14) : texto.left(14));
    if (codigo.size() < 14) {
        kit::ShowStop(QStringLiteral("EL GTIN DEBE TENER 14 DIGITOS..."), QStringLiteral(" ERROR"));
        cCod.clear();
        return false;
    }
    cCod = codigo;
    RedibujaPantalla(buscar);
    if (buscar)
        buscar->setEnabled(true);
    return true;
}

} // namespace scan
