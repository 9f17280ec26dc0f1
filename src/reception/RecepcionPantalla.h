#pragma once
// What the look-up and the answer reach of the open reception screen.
#include "kit/Busy.h"
#include "service/Conectar.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QProgressBar>
#include <QString>
#include <optional>
#include <string>

namespace kit { class ListArrayModel; class ListControl; }

namespace reception {

// The progress bar of a pass. The window processes its pending messages with each move; both are
// done at most five times a second (a repaint of the screen per row would cost more than the row's
// own request), and the end of the range always shows.
class Medidor {
public:
    explicit Medidor(QProgressBar* barra = nullptr) : barra_(barra) {}
    void Rango(int maximo);
    void Pon(int posicion);
    void ACero();
    int Posicion() const { return posicion_; }

private:
    QPointer<QProgressBar> barra_;
    int posicion_ = 0;
    QElapsedTimer movido_;
};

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
    explicit Pasada(RecepcionPantalla& pantalla) : pantalla_(pantalla), medidor_(pantalla.medidor) {}
    // Makes the service objects (Conectar's box when it cannot), then shows the wait cursor and goes to
    // the list's first row. False when the objects could not be made.
    bool Empieza();
    service::ServiceObjects& Objetos() { return objetos_; }
    Medidor& Barra() { return medidor_; }
    std::string Carpeta() const { return pantalla_.carpetaCopias.toStdString(); }
    // A send failure: the cursor back, the objects released, then the failure alert.
    void FallaEnvio();
    // Stops where it stands: the cursor back, the objects released.
    void Corta();
    // The end: `texto` (when not empty) rewrites the copy `copia`, the cursor comes back, the bar
    // goes to 0, the list to its first row, and the objects are released.
    void Termina(const char* copia, const std::string& texto);

private:
    RecepcionPantalla& pantalla_;
    Medidor medidor_;
    service::ServiceObjects objetos_;
    std::optional<kit::WaitCursor> espera_;
};

} // namespace reception
