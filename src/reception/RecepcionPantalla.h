#pragma once
// What the look-up and the answer reach of the open reception screen.
#include "kit/Busy.h"
#include "kit/ProgressMeter.h"
#include "service/Conectar.h"
#include "service/Exchange.h"

#include <QPointer>
#include <QProgressBar>
#include <QString>
#include <functional>
#include <optional>
#include <string>

namespace kit { class ListArrayModel; class ListControl; }

namespace reception {

struct RecepcionPantalla {
    kit::ListArrayModel* filas = nullptr; // the reception list (aTransacciones)
    QPointer<kit::ListControl> listado;   // oListado
    QPointer<QProgressBar> medidor;       // oMeter
    QString carpetaCopias;                // folder of the request and reply copies (current folder)
};

// The list to its first row, redrawn and focused.
void ListaAlPrincipio(RecepcionPantalla& pantalla);

// One pass of requests over the list (the look-up or the answer): the service objects made once for
// all its requests, the wait cursor, the progress bar, and the two ways a pass ends.
class Pasada {
public:
    explicit Pasada(const RecepcionPantalla& pantalla) : pantalla_(pantalla), medidor_(pantalla.medidor) {}
    // Makes the service objects (Conectar's box when it cannot), then shows the wait cursor and goes to
    // the list's first row. False when the objects could not be made.
    bool Empieza();
    service::ServiceObjects& Objetos() { return objetos_; }
    kit::ProgressMeter& Barra() { return medidor_; }
    kit::ListArrayModel* Filas() const { return pantalla_.filas; }
    std::string Carpeta() const { return pantalla_.carpetaCopias.toStdString(); }
    // Walks the rows 0 to filas - 1, each handed to `fila` (which moves the bar as its pass counts).
    // A row whose `fila` returns false (a send failure or a refusal that stops the pass, the pass
    // ended by then) ends the walk at once: then false.
    bool Recorre(int filas, const std::function<bool(int n)>& fila);
    // A send failure: stops (Corta), then the failure alert.
    void FallaEnvio(const service::Reply& falla);
    // Stops where it stands: the bar shows where the pass stopped, the cursor back, the objects released.
    void Corta();
    // The end: `texto` (when not empty) rewrites the copy `copia`, the cursor comes back, the bar
    // goes to 0, the list to its first row, and the objects are released.
    void Termina(const char* copia, const std::string& texto);

private:
    RecepcionPantalla pantalla_;
    kit::ProgressMeter medidor_;
    service::ServiceObjects objetos_;
    std::optional<kit::WaitCursor> espera_;
};

// The columns of a list whose ticked rows are answered: a confirmation of the id for a row ticked in
// `confirmar`, else an alert of it for a row ticked in `alertar`; a refusal goes into `medicamento`.
struct ColumnasRespuesta {
    int confirmar;
    int alertar;
    int id;
    int medicamento;
};

// The answer pass over the list of `pasada` (begun): the bar over its rows; each ticked row's
// request (the copy `copiaPedido` rewritten before each send) and its reply gathered for the copy
// `copiaRespuestas`; a refusal writes "*" and its text in lower case into the row's `medicamento`,
// an answer goes to `anota` with its id_transac_asociada. Ends the pass; false on a send failure.
bool RespondeFilas(Pasada& pasada, const ColumnasRespuesta& columnas, const char* copiaPedido,
                   const char* copiaRespuestas,
                   const std::function<void(kit::ListArrayModel&, int n, const std::string& asociada)>& anota);

} // namespace reception
