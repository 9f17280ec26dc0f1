/*
 * Reads the reply-size cap and the whole-exchange time limit from [Modo] into HttpLimits, keeping
 * the defaults for values out of range.
 */
#include "platform/HttpLimitsIni.h"

#include "platform/Settings.h"

namespace platform {

HttpLimits LeeLimitesHttp(const QString& iniFile)
{
    HttpLimits limits;
    const QString section = QStringLiteral("Modo");
    const double kib = Val(LeeIni(section, QStringLiteral("RespuestaMaximaKB"), iniFile));
    // Accepts 1 to 2^30 KiB; fractions are truncated, so 1.5 gives 1024 bytes.
    if (kib >= 1 && kib <= double(size_t(1) << 30))
        limits.maxReply = size_t(kib) * 1024;
    const double seconds = Val(LeeIni(section, QStringLiteral("EsperaMaximaSegundos"), iniFile));
    if (seconds > 0 && seconds <= 24 * 3600)
        limits.total = std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
    return limits;
}

} // namespace platform
