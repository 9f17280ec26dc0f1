/*
 * Removes only trailing U+0020 spaces, keeping tabs and leading blanks; the UTF-8 form converts
 * that result.
 */
#include "platform/Texto.h"

namespace platform {

QString SinBlancosFinales(const QString& texto)
{
    qsizetype n = texto.size();
    while (n > 0 && texto.at(n - 1) == QLatin1Char(' '))
        --n;
    return texto.left(n);
}

std::string SinBlancosFinalesUtf8(const QString& texto)
{
    return SinBlancosFinales(texto).toStdString();
}

} // namespace platform
