#pragma once
#include <QString>
#include <string>

namespace platform {

// The text without its trailing blanks (leading ones kept).
QString SinBlancosFinales(const QString& texto);
// The same as UTF-8, as a request value takes it.
std::string SinBlancosFinalesUtf8(const QString& texto);

} // namespace platform
