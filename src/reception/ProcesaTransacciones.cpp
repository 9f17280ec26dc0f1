/*
 * Answers the rows of a pending-transactions list: each row ticked to confirm or to alert is sent
 * through RespondeFilas, and the confirmation number from the reply is written into the row. The
 * query screen's model, list, bar and copies folder are wrapped in a RecepcionPantalla so that a
 * Pasada can run over them.
 */
#include "reception/ProcesaTransacciones.h"

#include "kit/ListArrayModel.h"
#include "kit/MessageBoxes.h"
#include "reception/FilaPendiente.h"
#include "reception/RecepcionPantalla.h"
#include "service/XmlGet.h"

namespace reception {

bool ProcesaTransacciones(ConsultaPantalla& p)
{
    // Without a model there is no list to answer; the result is false with no box.
    if (!p.modelo)
        return false;
    Pasada pasada(RecepcionPantalla{p.modelo, p.listado, p.medidor.Bar(), p.carpetaCopias});
    if (!pasada.Empieza())
        return false;
    // The confirmation number, or "ALERTADA" when the answer has none (for a confirmation too).
    const auto anota = [](kit::ListArrayModel& filas, int n, const std::string& asociada) {
        filas.setCell(n, kPendConfirmacion,
                      service::IsBlank(asociada) ? QStringLiteral("ALERTADA") : QString::fromStdString(asociada));
    };
    // The four columns follow the field order of ColumnasRespuesta: confirmar, alertar, id,
    // medicamento.
    if (!RespondeFilas(pasada, {kPendConfirmar, kPendAlertar, kPendIdTransaccion, kPendMedicamento}, kCopiaProcesaReq,
                       kCopiaProcesaRes, anota))
        return false;
    // The box appears only when the whole pass finished; a send failure has already returned
    // false.
    kit::ShowInformation(QStringLiteral("PROCESO FINALIZADO..."), QStringLiteral(" INFO"));
    return true;
}

} // namespace reception
