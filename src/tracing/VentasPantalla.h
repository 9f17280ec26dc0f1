#pragma once
// What the batch send, the acceptance and the cancellation reach of the open sales screen.
#include "kit/ProgressMeter.h"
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
    kit::ProgressMeter medidor;               // oMeter
    std::function<void()> refrescaControles;  // the dialog refreshes its controls
    std::function<void()> filaCambiada;       // the grid's row-change rule
    std::chrono::milliseconds plazoBloqueo = kPlazoBloqueo;
    QString carpetaCopias;                    // folder of the request and reply copies (current folder)
};

// Rows the grid shows (its placeholder not counted); 0 without a grid.
int FilasGrid(const VentasPantalla& pantalla);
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
