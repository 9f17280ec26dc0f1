#include "shell/Ingreso.h"

namespace shell {

namespace {

QString SinBlancosFinales(QString text)
{
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

} // namespace

Ingreso EvaluaIngreso(AppState& app, const QString& cKey)
{
    ++app.nIntentos;
    if (app.nIntentos > 3)
        return Ingreso::Cancelado;
    if (SinBlancosFinales(app.cPassword) == SinBlancosFinales(cKey))
        return Ingreso::Aceptada;
    return Ingreso::Incorrecta;
}

bool FaltanDatos(const AppState& app)
{
    return app.cGlnPropio.isEmpty() || app.cUsuario.isEmpty() || app.cPassword.isEmpty();
}

} // namespace shell
