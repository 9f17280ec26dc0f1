/*
 * Reads the five mail settings of section [Correo] over the defaults the struct already carries.
 */
#include "shell/ServiciosCorreo.h"

#include "platform/Settings.h"

namespace shell {

ServiciosCorreo LeeServiciosCorreo(const QString& iniFile)
{
    ServiciosCorreo servicios;
    // Each key is paired with the member it fills, so a single loop reads every setting.
    const struct {
        const char* clave;
        QString ServiciosCorreo::*valor;
    } claves[] = {
        {"ServidorYahoo", &ServiciosCorreo::cServidorYahoo},
        {"ServidorGmail", &ServiciosCorreo::cServidorGmail},
        {"ServidorHotmail", &ServiciosCorreo::cServidorHotmail},
        {"DominioGmail", &ServiciosCorreo::cDominioGmail},
        {"DominioYahoo", &ServiciosCorreo::cDominioYahoo},
    };
    for (const auto& c : claves) {
        const QString valor = platform::LeeIni(QStringLiteral("Correo"), QString::fromLatin1(c.clave), iniFile);
        // A blank value leaves that member's default in place.
        if (!valor.isEmpty())
            servicios.*c.valor = valor;
    }
    return servicios;
}

} // namespace shell
