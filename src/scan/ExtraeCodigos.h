#pragma once
// The check of the manual event form's scan field: reads `gtin` and `numero_serial` (the serial
// with its own length) out of the scanned code.
#include "scan/AvisosCodigo.h"

#include <QString>

class QAbstractButton;
namespace kit { class EntryField; }

namespace scan {

// `texto` is the scan field's value: the trimmed text, or 60 blanks after a short code, is written
// back into it. The check passes at once while the exit button or the scan field is held down, and
// for an empty text when `etiqueta` is "TM". True lets the focus leave the field.
bool ExtraeCodigos(QString& texto, const QAbstractButton* salir, kit::EntryField* campo,
                   const QString& etiqueta = {}, const EsperasEscaneo& esperas = {});

} // namespace scan
