/*
 * Key checks for the main window's login, with the attempts counted in AppState.
 */
#include "shell/Ingreso.h"

#include "shell/ItemGln.h"
#include "platform/Texto.h"

namespace shell {

Ingreso EvaluaIngreso(AppState& app, const QString& cKey)
{
    // The attempt is counted before the test, so attempts 1 to 3 are compared, and the fourth
    // returns Cancelado even with the right key.
    ++app.nIntentos;
    if (app.nIntentos > 3)
        return Ingreso::Cancelado;
    if (platform::SinBlancosFinales(app.cPassword) == platform::SinBlancosFinales(cKey))
        return Ingreso::Aceptada;
    return Ingreso::Incorrecta;
}

bool FaltanDatos(const AppState& app)
{
    return app.cGlnPropio.isEmpty() || app.cUsuario.isEmpty() || app.cPassword.isEmpty();
}

} // namespace shell
