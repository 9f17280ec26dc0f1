#include "tracing/FilasSinRegistrar.h"

#include "shell/AppState.h"
#include "kit/Busy.h"
#include "kit/MessageBoxes.h"

namespace tracing {

QString TextoFilasSinRegistrar(const std::vector<FilaSinRegistrar>& filas)
{
    if (filas.empty())
        return {};
    QString texto = QStringLiteral("OTRO PROGRAMA TIENE BLOQUEADOS ESTOS REGISTROS Y NO SE PUDO GUARDAR EN ELLOS "
                                   "EL RESULTADO INFORMADO:\r\n\r\n");
    for (const FilaSinRegistrar& f : filas) {
        texto += QStringLiteral("REGISTRO %1  GTIN %2  SERIE %3: %4\r\n")
                     .arg(f.recno)
                     .arg(f.gtin.trimmed(), f.serie.trimmed(), f.resultado);
    }
    texto += QStringLiteral("\r\nEL RESULTADO DE CADA UNO QUEDA EN EL CUADRO INFERIOR.");
    return texto;
}

void AvisaFilasSinRegistrar(const std::vector<FilaSinRegistrar>& filas)
{
    if (!filas.empty())
        kit::ShowAlert(TextoFilasSinRegistrar(filas), QStringLiteral(" REGISTROS BLOQUEADOS"));
}

service::ServiceAccount CuentaServicio()
{
    const shell::AppState& app = shell::App();
    service::ServiceAccount cuenta;
    cuenta.cUrl = app.cUrl.toStdString();
    cuenta.cNamespace = app.cNamespace.toStdString();
    cuenta.cUsuario = app.cUsuario.toStdString();
    cuenta.cPassword = app.cPassword.toStdString();
    cuenta.cWsseUsuario = app.cWsseUsuario.toStdString();
    cuenta.cWssePassword = app.cWssePassword.toStdString();
    return cuenta;
}

} // namespace tracing
