#pragma once
#include "platform/HttpRequest.h"

#include <QString>

namespace platform {

// The service exchange's limits from the settings file, section [Modo]:
//   RespuestaMaximaKB     largest reply body in KiB (default 65536, i.e. 64 MiB)
//   EsperaMaximaSegundos  longest whole exchange in seconds, decimals allowed (default 120)
// A missing, zero or negative value keeps the default. The connect and no-data time-outs stay
// at their defaults.
HttpLimits LeeLimitesHttp(const QString& iniFile);

} // namespace platform
