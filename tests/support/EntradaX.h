#pragma once
// Keys and clicks typed through the X server's test extension, as a keyboard, a barcode scanner and a
// mouse send them: the program reads them from its window system like any user's input, with the
// window manager in between. A script runs on a thread of its own, with its own connection to the
// display, so that it goes on at its own pace while the program is busy (a field's check, a request
// that blocks the screen).
//
//   prueba::EntradaX x;
//   x.Ejecuta(prueba::GuionX().Teclea(codigo).Tecla("Return").Pausa(300).Clic(CentroDe(boton)));
//   QVERIFY(x.Termino());
#include <QPoint>
#include <QRect>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class QWidget;
struct _XDisplay;

namespace prueba {

// A point of a window, found on the screen at the moment the script uses it (the window manager may
// still be placing the window when the script is written).
struct PuntoX {
    unsigned long ventana = 0; // the X window; 0: `punto` is on the screen
    QPoint punto;
};

// The centre of `control`, where a click lands.
PuntoX CentroDe(const QWidget* control);
// The point `punto` of `ventana`'s top-level window (outside it: on its frame).
PuntoX EnLaVentana(const QWidget* ventana, QPoint punto);

class GuionX {
public:
    // Each character as one key press and release (digits, letters, blanks), `msEntreTeclas` apart:
    // a scanner sends a code in a few milliseconds per character.
    GuionX& Teclea(const QString& texto, int msEntreTeclas = 4);
    // One key by its X name: "Return", "Tab", "Escape", "space", "a"...
    GuionX& Tecla(const QString& nombre);
    // A key with a modifier held, both by their X names: Con("Control_L", "a"), Con("Alt_L", "F4").
    GuionX& Con(const QString& modificador, const QString& tecla);
    GuionX& Mueve(PuntoX donde);
    GuionX& Clic(PuntoX donde);
    // The left button down at `donde`, and up again where it is: a click held while the program acts.
    GuionX& Presiona(PuntoX donde);
    GuionX& Suelta();
    // Two clicks `msEntreClics` apart, as a double click.
    GuionX& DobleClic(PuntoX donde, int msEntreClics = 80);
    // The user's own pace between two steps.
    GuionX& Pausa(int ms);
    // Waits (up to 20 s) until the X server gives `ventana`'s window the keyboard (after a box closed,
    // the window manager gives it back a moment later).
    GuionX& EsperaFoco(const QWidget* ventana);
    // Waits (up to 20 s) until the X server gives the keyboard to the window whose id `ventana` holds.
    GuionX& EsperaFocoEn(const std::atomic<unsigned long>& ventana);
    // Steps made elsewhere (MesaX::Responde), in their place in the script.
    GuionX& Luego(const std::function<void(GuionX&)>& pasos)
    {
        pasos(*this);
        return *this;
    }
    // Waits (up to 20 s) until `condicion`, read on the script's thread (an atomic), holds.
    GuionX& Espera(std::function<bool()> condicion);

private:
    friend class EntradaX;
    struct Paso {
        enum Tipo { Tecla, TeclaCon, Mueve, Boton, Pausa, Espera, EsperaFoco } tipo;
        QString tecla;
        QString modificador;
        PuntoX donde;
        bool abajo = false;
        int ms = 0;
        std::function<bool()> condicion;
        std::function<unsigned long()> ventanaConFoco; // EsperaFoco: the X window awaited
    };
    std::vector<Paso> pasos_;
};

// The frame the window manager put around `ventana`'s window, on the screen, as the X server has it
// (empty when the window is not framed).
QRect MarcoDe(const QWidget* ventana);
// The middle of the title bar of `ventana`'s frame, and its close box (the last button of the bar).
PuntoX TituloDe(const QWidget* ventana);
PuntoX BotonCerrarDe(const QWidget* ventana);

// True when the X server gives `ventana`'s window the keyboard.
bool ConElFoco(const QWidget* ventana);

// The window on the display, framed by the window manager and holding the keyboard; when the
// manager does not give it the focus (its focus stealing prevention), a click on its title bar does,
// as the user would. False when neither did.
bool EnPantalla(QWidget* ventana);

class EntradaX {
public:
    EntradaX();
    ~EntradaX();
    EntradaX(const EntradaX&) = delete;
    EntradaX& operator=(const EntradaX&) = delete;

    // False when the display or its test extension is missing.
    bool Lista() const { return display_ != nullptr; }
    QString Error() const { return error_; }

    // Starts `guion` on its thread, once the previous one has ended.
    void Ejecuta(GuionX guion);
    // Waits, handling the program's events meanwhile, until the script has ended (false after `limiteMs`).
    bool Termino(int limiteMs = 30000);

private:
    void Corre(const GuionX& guion);
    void Junta();

    ::_XDisplay* display_ = nullptr;
    QString error_;
    std::thread hilo_;
    std::atomic<bool> terminado_{true};
};

} // namespace prueba
