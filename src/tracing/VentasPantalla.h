#pragma once
// What the batch send, the acceptance and the cancellation reach of the open sales screen.
#include "service/Exchange.h"
#include "tracing/BloqueoFila.h"
#include "tracing/FilasSinRegistrar.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QProgressBar>
#include <QString>
#include <chrono>
#include <functional>
#include <vector>

namespace tables { class Table; }
namespace kit { class ListControl; }

namespace tracing {

struct VentasPantalla {
    tables::Table* mxtraza = nullptr;         // the open MXTRAZA
    QPointer<kit::ListControl> listado;       // oListado
    QPointer<QProgressBar> medidor;           // oMeter
    std::function<void()> refrescaControles;  // the dialog refreshes its controls
    std::function<void()> filaCambiada;       // the grid's row-change rule
    std::chrono::milliseconds plazoBloqueo = kPlazoBloqueo;
    QString carpetaCopias;                    // folder of the request and reply copies (current folder)

    // Where the pass stands on the progress bar, and when the bar was last moved.
    int posicionMedidor = 0;
    QElapsedTimer medidorMovido;
};

// Rows the grid shows (its placeholder not counted); 0 without a grid.
int FilasGrid(const VentasPantalla& pantalla);
// Progress bar range and position; nothing without a bar.
void RangoMedidor(VentasPantalla& pantalla, int maximo);
// One row of a pass: the bar advances by one and the window processes its pending messages. Both are
// done at most ten times a second (a repaint per row would cost more than the row's own work); the
// last step always shows, and MedidorAlDia shows the exact position at any moment.
void PasoDeFila(VentasPantalla& pantalla);
void MedidorAlDia(VentasPantalla& pantalla);
void MedidorACero(VentasPantalla& pantalla);
// The window processes its pending messages.
void ProcesaMensajes();
// Grid re-read where it stands (the rows a pass wrote show their new values).
void RelePantalla(VentasPantalla& pantalla);
// Grid re-read, to its first row (its row-change rule applied), redrawn and focused.
void GridAlPrincipio(VentasPantalla& pantalla);
// A pass ended by a send failure: the bar shows where it stopped, the grid is re-read, then the
// failure alert (naming the cause when the request was never posted) and the alert of the rows
// another program kept locked.
void AvisaFallaEnvio(VentasPantalla& pantalla, const std::vector<FilaSinRegistrar>& sinRegistrar,
                     const service::Reply& falla);

} // namespace tracing
