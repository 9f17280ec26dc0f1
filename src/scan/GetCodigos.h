#pragma once
// The check of the reception screen's scan field: reads `gtin` and `numero_serial` (20 characters)
// out of the scanned code and puts the package into the reception list.
#include "scan/AvisosCodigo.h"

#include <QString>

class QAbstractButton;
namespace kit { class EntryField; }

namespace scan {

// The list a scan writes to, as the check sees it.
class FilasEscaneadas {
public:
    virtual ~FilasEscaneadas() = default;
    virtual int Cuenta() const = 0;
    // True when the row's GTIN and serial are both blank.
    virtual bool SinPaquete(int fila) const = 0;
    virtual void PonPaquete(int fila, const QString& gtin, const QString& serial) = 0;
    virtual void AgregaPaquete(const QString& gtin, const QString& serial) = 0;
    // Redraws the list, moves it to its last row with the serial as the current cell and focuses it,
    // so that the user types the serial there.
    virtual void EditaSerialDeLaUltima() = 0;
};

// `texto` is the scan text trimmed by the caller. The check passes at once while the exit button
// is held down and for an empty text. A complete code fills the list's starting row (enabling the
// look-up button) or appends a row, then empties the field and keeps the focus in it (false); a
// code without serial sends the user to the new row's serial cell (true).
bool GetCodigos(const QString& texto, kit::EntryField* campo, const QAbstractButton* salir,
                QAbstractButton* consultar, FilasEscaneadas& filas, const EsperasEscaneo& esperas = {});

} // namespace scan
