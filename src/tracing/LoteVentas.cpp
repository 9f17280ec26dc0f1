/*
 * Drives a batch over the sales grid. Conecta makes the service objects and the account, and
 * Empieza starts the wait cursor, zeroes the counters and sets the meter range. Recorre hands each
 * ticked row to a callback, and Registra writes outcomes under a timed lock. FallaEnvio or the
 * closing calls end the run, and rows whose lock never came are kept for the summary alert.
 */
#include "tracing/LoteVentas.h"

#include "kit/MessageBoxes.h"
#include "service/Copies.h"
#include "shell/KitAlert.h"
#include "shell/AppState.h"
#include "mxtraza/MxTraza.h"
#include "tables/Table.h"
#include "tracing/VentasTextos.h"

namespace tracing {

namespace mx = mxtraza;

bool LoteVentas::Conecta()
{
    if (!shell::Conectar(objetos_))
        return false;
    cuenta_ = shell::App().Cuenta();
    return true;
}

void LoteVentas::Empieza(int filas)
{
    espera_.emplace();
    ok_ = 0;
    errores_ = 0;
    shell::App().cMsgError.clear();
    pantalla_.medidor.SetRange(filas);
}

service::CopyRule LoteVentas::Copias(const char* copiaPedido)
{
    // Every rule points at the same collector, so EscribeRespuestas writes all of the run's
    // replies together.
    return {pantalla_.carpetaCopias.toStdString(), copiaPedido, {}, &respuestas_, {}};
}

bool LoteVentas::Recorre(const std::function<bool(qint64 recno)>& fila)
{
    tables::Table& t = Tabla();
    for (; !t.Eof(); t.Skip()) {
        const qint64 recno = t.RecNo();
        shell::App().cMsgError.clear();
        pantalla_.medidor.Step();
        // Every row moves the meter, but only ticked rows reach the callback. A false from it
        // stops the walk at that row.
        if (t.Logical(mx::kFlag) && !fila(recno))
            return false;
    }
    return true;
}

bool LoteVentas::Registra(qint64 recno, const std::function<void(tables::Table&)>& escribe, const QString& resultado)
{
    tables::Table& t = Tabla();
    if (BloqueaFila(t, pantalla_.plazoBloqueo)) {
        escribe(t);
        t.Commit();
        t.UnlockAll();
        return true;
    }
    // The row keeps its old fields, while its GTIN, serial and intended result are kept for
    // Resumen's alert.
    sinRegistrar_.push_back({recno, t.Text(mx::kGtin), t.Text(mx::kNroSerie), resultado});
    return false;
}

bool LoteVentas::FallaEnvio(const service::Reply& falla)
{
    QuitaEspera();
    SueltaObjetos();
    AvisaFallaEnvio(pantalla_, sinRegistrar_, falla);
    return false;
}

void LoteVentas::EscribeRespuestas(const char* copia) const
{
    service::WriteCopy(Carpeta(), copia, respuestas_);
}

void LoteVentas::Resumen() const
{
    AvisaFilasSinRegistrar(sinRegistrar_);
    kit::ShowInformation(TextoResumen(ok_, errores_), QStringLiteral(" INFORMACION"));
}

} // namespace tracing
