#pragma once
// What the scan checks share around the split: the waits, the boxes and the field resets.
#include "scan/ParteCodigo.h"

#include <QString>

class QWidget;
namespace kit { class EntryField; }

namespace scan {

// The waits of the scan checks; the window keeps processing its messages meanwhile.
struct EsperasEscaneo {
    int antesMs = 500;   // before reading the field: the scanner's last keystrokes arrive
    int despuesMs = 300; // after a complete code, before the field is emptied for the next pack
};

// The balloon over a field where a pack's code is scanned or typed.
inline constexpr char kAyudaEscaneo[] =
    "ATENCION...\r\n\r\nPara ingresar manualmente el GTIN debe proceder asi:\r\n01 sin los paréntesis + \r\n"
    "los 14 dígitos siguientes (GTIN) + \r\n21 sin los paréntesis + \r\n"
    "los dígitos siguientes (NRO.de SERIE).\r\nSólo son necesarios el GTIN y Nro.de Serie\r\n\r\n"
    "EJEMPLO DE RESULTADO FINAL:\r\n01077953814109532122563938";
inline constexpr char kTituloAyudaEscaneo[] = "        INGRESO MANUAL DE GTIN Y SERIE         ";

// The scan field's value after a reset: 60 blanks.
QString CampoEscaneoVacio();
// Gives the field `valor` as its value and redisplays it.
void PonValor(kit::EntryField* campo, const QString& valor);
// Redisplays every entry field of the screen holding `control` from its bound value.
void RedibujaPantalla(const QWidget* control);

// The box of a refused code (too short, or without the "01" prefix), or the beep and the box of a
// serial that cannot be read apart from its separators. True when the code was read.
bool AvisaLectura(const CodigoPartido& codigo);

} // namespace scan
