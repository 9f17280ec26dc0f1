#pragma once
// What the look-up and the answer reach of the open reception screen.
#include <QElapsedTimer>
#include <QPointer>
#include <QProgressBar>
#include <QString>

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

} // namespace reception
