/*
 * Builds and shows the alert listing rows whose service outcome could not be written because
 * another program held them locked. The closing line says where each outcome survives.
 */
#include "tracing/FilasSinRegistrar.h"

#include "kit/MessageBoxes.h"

namespace tracing {

QString TextoFilasSinRegistrar(const std::vector<FilaSinRegistrar>& filas, Resguardo resguardo)
{
    if (filas.empty())
        return {};
    QString texto = QStringLiteral("OTRO PROGRAMA TIENE BLOQUEADOS ESTOS REGISTROS Y NO SE PUDO GUARDAR EN ELLOS "
                                   "EL RESULTADO INFORMADO:\r\n\r\n");
    for (const FilaSinRegistrar& f : filas) {
        // The three-string arg fills %2 to %4 in one pass, so a result that contains percent
        // markers isn't expanded again.
        texto += QStringLiteral("REGISTRO %1  GTIN %2  SERIE %3: %4\r\n")
                     .arg(f.recno)
                     .arg(f.gtin.trimmed(), f.serie.trimmed(), f.resultado);
    }
    texto += resguardo == Resguardo::Mensaje
        ? QStringLiteral("\r\nEL RESULTADO DE CADA UNO QUEDA EN EL CUADRO INFERIOR.")
        : QStringLiteral("\r\nLA TRANSACCION QUEDO CANCELADA EN EL SERVICIO; EL REGISTRO CONSERVA SUS DATOS.");
    return texto;
}

void AvisaFilasSinRegistrar(const std::vector<FilaSinRegistrar>& filas, Resguardo resguardo)
{
    if (!filas.empty())
        kit::ShowAlert(TextoFilasSinRegistrar(filas, resguardo), QStringLiteral(" REGISTROS BLOQUEADOS"));
}

} // namespace tracing
