#pragma once
// One press of a batch of the sales screen (the send, the acceptance) over the ticked rows of
// MXTRAZA: the service objects made once for all its requests, the wait cursor, the OK and error
// counts, the progress bar, the replies gathered for the reply copy, the rows another program kept
// locked, and the steps a press ends with (each batch takes them in its own order).
#include "kit/Busy.h"
#include "service/Conectar.h"
#include "service/Exchange.h"
#include "tracing/FilasSinRegistrar.h"
#include "tracing/VentasPantalla.h"

#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tracing {

class LoteVentas {
public:
    explicit LoteVentas(VentasPantalla& pantalla) : pantalla_(pantalla) {}

    // Makes the service objects; false (Conectar's box shown) when they cannot be made.
    bool Conecta();
    // The wait cursor, both counts at 0, cMsgError empty, the bar over `filas` rows at 0.
    void Empieza(int filas);

    tables::Table& Tabla() { return *pantalla_.mxtraza; }
    service::ServiceObjects& Objetos() { return objetos_; }
    const service::ServiceAccount& Cuenta() const { return cuenta_; }
    std::string Carpeta() const { return pantalla_.carpetaCopias.toStdString(); }
    // The copies of an exchange: `copiaPedido` (none when empty) and the reply gathered for the
    // press's reply copy.
    service::CopyRule Copias(const char* copiaPedido);

    // Walks MXTRAZA from its current row to the end: at each row cMsgError is emptied and the bar
    // advances; a ticked row goes to `fila` with its record number. A row whose `fila` returns false
    // (its send failed: FallaEnvio) ends the walk at once; then false.
    bool Recorre(const std::function<bool(qint64 recno)>& fila);

    // One more row OK, or with errors.
    void Anota(bool ok) { ok ? ++ok_ : ++errores_; }
    // Writes a row's outcome with `escribe` under the row's lock; when another program keeps the lock,
    // the row is listed among the unrecorded ones with `resultado`. Whether it was written.
    bool Registra(qint64 recno, const std::function<void(tables::Table&)>& escribe, const QString& resultado);

    // A send failure ends the press: the cursor back, the objects released, the failure alert and
    // the alert of the unrecorded rows. Returns false.
    bool FallaEnvio(const service::Reply& falla);

    // The steps of the end.
    void EscribeRespuestas(const char* copia) const;
    void QuitaEspera() { espera_.reset(); }
    void SueltaObjetos() { objetos_.Release(); }
    // The alert of the unrecorded rows, then the summary box.
    void Resumen() const;

private:
    VentasPantalla& pantalla_;
    service::ServiceObjects objetos_;
    service::ServiceAccount cuenta_;
    std::optional<kit::WaitCursor> espera_;
    int ok_ = 0;
    int errores_ = 0;
    std::string respuestas_;
    std::vector<FilaSinRegistrar> sinRegistrar_;
};

} // namespace tracing
