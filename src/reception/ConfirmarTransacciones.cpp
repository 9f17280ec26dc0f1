/*
 * Answers the reception screen's ticked rows. It starts a Pasada over the screen, then passes
 * RespondeFilas the confirm, alert, transaction and medicine columns, the request and reply copy
 * names, and a callback that writes each returned confirmation number into its row.
 */
#include "reception/ConfirmarTransacciones.h"

#include "kit/ListArrayModel.h"
#include "kit/MessageBoxes.h"
#include "reception/FilaRecepcion.h"
#include "reception/RecepcionTextos.h"
#include "service/XmlGet.h"

namespace reception {

bool ConfirmarTransacciones(RecepcionPantalla& pantalla)
{
    Pasada pasada(pantalla);
    // A pass that cannot start returns false, and no row is answered.
    if (!pasada.Empieza())
        return false;
    // An answer without a confirmation number leaves the row as it was.
    const auto anota = [](kit::ListArrayModel& filas, int n, const std::string& asociada) {
        if (!service::IsBlank(asociada))
            filas.setCell(n, kIdTransacAsociada, QString::fromStdString(asociada));
    };
    // A false from RespondeFilas returns at once, so the final notice appears only after a
    // complete run.
    if (!RespondeFilas(pasada, {kConfirmar, kAlertar, kIdTransaccion, kMedicamento}, kCopiaRespuestaReq,
                       kCopiaRespuestaRes, anota))
        return false;
    kit::ShowInformation(QStringLiteral("PROCESO FINALIZADO..."), QStringLiteral(" INFORMACION"));
    return true;
}

} // namespace reception
