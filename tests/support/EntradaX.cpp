/*
 * Injects real keyboard and pointer input through the X server's XTEST extension, so
 * window-manager behaviour can be tested. GuionX records a list of steps: keys, keys held with a
 * modifier, pointer moves, button presses and releases, pauses, and waits for focus or for a
 * condition. EntradaX::Ejecuta runs the steps on a worker thread using its own display connection,
 * while Termino waits with qWaitFor so the Qt event loop keeps handling the injected events.
 * Points are window ids plus coordinates inside the window, and they are turned into screen
 * coordinates at the moment they are used. Frame and title-bar positions come from walking the X
 * window tree up to the child of the root.
 */
#include "support/EntradaX.h"


#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QWidget>

#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>

namespace prueba {

namespace {

void Duerme(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

KeySym SimboloDe(QChar c)
{
    // XStringToKeysym expects keysym names; a space gets its keysym directly, while other
    // characters are looked up by their own text.
    if (c == QLatin1Char(' '))
        return XK_space;
    return XStringToKeysym(QString(c).toLatin1().constData());
}

KeySym SimboloDeTecla(const QString& nombre)
{
    // One-character names are treated as characters; longer ones, such as "Return" or "F10", as
    // keysym names.
    return nombre.size() == 1 ? SimboloDe(nombre.at(0)) : XStringToKeysym(nombre.toLatin1().constData());
}

// Presses and releases the key of `simbolo`, with Shift when the key gives it only shifted.
void PulsaSimbolo(Display* d, KeySym simbolo)
{
    const KeyCode codigo = XKeysymToKeycode(d, simbolo);
    // A symbol with no key in the current keymap is skipped without an error.
    if (codigo == 0)
        return;
    // If level 0 of the key gives a different symbol (for example 'a' when 'A' is wanted), Shift
    // is held around the press.
    const bool mayuscula = XkbKeycodeToKeysym(d, codigo, 0, 0) != simbolo;
    const KeyCode shift = XKeysymToKeycode(d, XK_Shift_L);
    if (mayuscula)
        XTestFakeKeyEvent(d, shift, True, CurrentTime);
    XTestFakeKeyEvent(d, codigo, True, CurrentTime);
    XTestFakeKeyEvent(d, codigo, False, CurrentTime);
    if (mayuscula)
        XTestFakeKeyEvent(d, shift, False, CurrentTime);
    // XSync pushes the events to the server before the next step or pause begins.
    XSync(d, False);
}

// Where `punto` is on the screen now, as the X server has its window placed.
QPoint EnLaPantalla(Display* d, const PuntoX& punto)
{
    // Window id 0 means the point is already in screen coordinates.
    if (punto.ventana == 0)
        return punto.punto;
    int x = 0, y = 0;
    Window hijo = 0;
    // Translated at run time, so a window the manager has moved since the script was built is
    // still hit.
    XTranslateCoordinates(d, punto.ventana, DefaultRootWindow(d), punto.punto.x(), punto.punto.y(), &x, &y, &hijo);
    return {x, y};
}

// Polls `condicion` until it holds, 20 s at most.
void EsperaHasta(const std::function<bool()>& condicion)
{
    // A timeout ends the wait quietly after 20 s of 5 ms polls, and the script then goes on with
    // its next step.
    const QDeadlineTimer limite(20000);
    while (!condicion() && !limite.hasExpired())
        Duerme(5);
}

bool FocoEn(Display* d, unsigned long ventana)
{
    Window foco = 0;
    int vuelta = 0;
    XGetInputFocus(d, &foco, &vuelta);
    // Only an exact match with the given window counts; focus on one of its child windows does
    // not.
    return foco == ventana;
}

} // namespace

PuntoX CentroDe(const QWidget* control)
{
    // The control's centre is mapped into its top-level window, so the point follows that window.
    return EnLaVentana(control->window(), control->mapTo(control->window(), control->rect().center()));
}

PuntoX EnLaVentana(const QWidget* ventana, QPoint punto)
{
    return {static_cast<unsigned long>(ventana->window()->winId()), punto};
}

namespace {

// The frame around `ventana`'s window and the window's own top-left, on the screen, as the X server
// has them; the frame is empty when the window is not framed.
struct Colocacion {
    // marco is the window-manager frame in screen coordinates; cliente is the window's own
    // top-left corner on the screen.
    QRect marco;
    QPoint cliente;
};

Colocacion ColocacionDe(const QWidget* ventana)
{
    Colocacion c;
    // Each call opens and closes its own display connection, apart from the one EntradaX uses.
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return c;
    const Window raiz = DefaultRootWindow(d);
    const auto propia = static_cast<Window>(ventana->window()->winId());
    Window marco = propia;
    // Climbs the parent chain until the parent is the root; the last window below the root is the
    // frame. A window with no frame leaves marco equal to propia.
    for (;;) {
        Window r = 0, padre = 0, *hijos = nullptr;
        unsigned int cuantos = 0;
        if (!XQueryTree(d, marco, &r, &padre, &hijos, &cuantos))
            break;
        if (hijos)
            XFree(hijos);
        if (padre == raiz || padre == 0)
            break;
        marco = padre;
    }
    Window r = 0, hijo = 0;
    int x = 0, y = 0, rx = 0, ry = 0;
    unsigned int ancho = 0, alto = 0, borde = 0, hondo = 0;
    // Size comes from XGetGeometry and position from translating the frame's origin to the root;
    // an unframed window keeps an empty frame.
    if (marco != propia && XGetGeometry(d, marco, &r, &x, &y, &ancho, &alto, &borde, &hondo) &&
        XTranslateCoordinates(d, marco, raiz, 0, 0, &rx, &ry, &hijo))
        c.marco = QRect(rx, ry, int(ancho), int(alto));
    if (XTranslateCoordinates(d, propia, raiz, 0, 0, &rx, &ry, &hijo))
        c.cliente = QPoint(rx, ry);
    XCloseDisplay(d);
    return c;
}

// A point of the title bar, `desdeLaDerecha` pixels from the frame's right edge (-1: the middle),
// relative to the window so that it follows the window wherever the manager places it.
PuntoX EnElTitulo(const QWidget* ventana, int desdeLaDerecha)
{
    const Colocacion c = ColocacionDe(ventana);
    // The title height is the distance from the frame's top to the window's top. With the frame
    // top at 100 and the client at 130 it is 30, and the point lands at y 115.
    const int titulo = c.cliente.y() - c.marco.top();
    const int derecha = desdeLaDerecha < 0 ? c.marco.center().x() : c.marco.right() - desdeLaDerecha;
    // Subtracting the client's corner makes the point relative to the window; EnLaPantalla turns
    // it back into screen coordinates when it is used.
    return EnLaVentana(ventana, QPoint(derecha, c.marco.top() + titulo / 2) - c.cliente);
}

} // namespace

QRect MarcoDe(const QWidget* ventana)
{
    return ColocacionDe(ventana).marco;
}

PuntoX TituloDe(const QWidget* ventana)
{
    return EnElTitulo(ventana, -1);
}

PuntoX BotonCerrarDe(const QWidget* ventana)
{
    const Colocacion c = ColocacionDe(ventana);
    // The offset from the right edge is half the title height plus one: a 30-pixel title puts the
    // point 16 pixels left of the frame's right edge, halfway down the title.
    return EnElTitulo(ventana, (c.cliente.y() - c.marco.top()) / 2 + 1);
}

bool ConElFoco(const QWidget* ventana)
{
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return false;
    const bool foco = FocoEn(d, static_cast<unsigned long>(ventana->window()->winId()));
    XCloseDisplay(d);
    return foco;
}

bool EnPantalla(QWidget* ventana)
{
    ventana = ventana->window();
    ventana->activateWindow();
    // Waits up to 20 s for the window manager to frame the window; with no frame the function
    // returns false.
    if (!QTest::qWaitFor([ventana] { return !MarcoDe(ventana).isEmpty(); }, 20000))
        return false;
    // Both Qt's active window and the X input focus must be on the window.
    const auto activa = [ventana] { return QApplication::activeWindow() == ventana && ConElFoco(ventana); };
    if (QTest::qWaitFor(activa, 3000))
        return true;
    // If activation does not come within 3 s, a real click on the title bar is tried, followed by
    // up to 20 s more of waiting.
    EntradaX x;
    x.Ejecuta(GuionX().Clic(TituloDe(ventana)));
    return x.Termino() && QTest::qWaitFor(activa, 20000);
}

GuionX& GuionX::Teclea(const QString& texto, int msEntreTeclas)
{
    for (const QChar c : texto) {
        // Each character is followed by a pause of msEntreTeclas.
        pasos_.push_back({Paso::Tecla, QString(c), {}, {}, false, 0, {}});
        pasos_.push_back({Paso::Pausa, {}, {}, {}, false, msEntreTeclas, {}});
    }
    return *this;
}

GuionX& GuionX::Tecla(const QString& nombre)
{
    pasos_.push_back({Paso::Tecla, nombre, {}, {}, false, 0, {}});
    return *this;
}

GuionX& GuionX::Con(const QString& modificador, const QString& tecla)
{
    pasos_.push_back({Paso::TeclaCon, tecla, modificador, {}, false, 0, {}});
    return *this;
}

GuionX& GuionX::Mueve(PuntoX donde)
{
    pasos_.push_back({Paso::Mueve, {}, {}, donde, false, 0, {}});
    return *this;
}

GuionX& GuionX::Clic(PuntoX donde)
{
    // A click is a move, a press, 40 ms, then a release.
    return Presiona(donde).Pausa(40).Suelta();
}

GuionX& GuionX::Presiona(PuntoX donde)
{
    Mueve(donde);
    pasos_.push_back({Paso::Boton, {}, {}, donde, true, 0, {}});
    return *this;
}

GuionX& GuionX::Suelta()
{
    // The release has no point: the button is released wherever the pointer is at that moment.
    pasos_.push_back({Paso::Boton, {}, {}, {}, false, 0, {}});
    return *this;
}

GuionX& GuionX::DobleClic(PuntoX donde, int msEntreClics)
{
    return Clic(donde).Pausa(msEntreClics).Clic(donde);
}

GuionX& GuionX::Pausa(int ms)
{
    pasos_.push_back({Paso::Pausa, {}, {}, {}, false, ms, {}});
    return *this;
}

GuionX& GuionX::EsperaFoco(const QWidget* ventana)
{
    // The window id is taken when the script is built, so the window must already exist then.
    const unsigned long id = EnLaVentana(ventana, {}).ventana;
    Paso paso{Paso::EsperaFoco, {}, {}, {}, false, 0, {}};
    paso.ventanaConFoco = [id] { return id; };
    pasos_.push_back(paso);
    return *this;
}

GuionX& GuionX::EsperaFocoEn(const std::atomic<unsigned long>& ventana)
{
    Paso paso{Paso::EsperaFoco, {}, {}, {}, false, 0, {}};
    // The atomic is captured by reference and read on every poll, so it must outlive the run. This
    // lets the id be filled in while the script is already running.
    paso.ventanaConFoco = [&ventana] { return ventana.load(); };
    pasos_.push_back(paso);
    return *this;
}

GuionX& GuionX::Espera(std::function<bool()> condicion)
{
    pasos_.push_back({Paso::Espera, {}, {}, {}, false, 0, std::move(condicion)});
    return *this;
}

EntradaX::EntradaX()
{
    display_ = XOpenDisplay(nullptr);
    // On failure error_ explains why and display_ stays null, so Ejecuta then does nothing.
    if (!display_) {
        error_ = QStringLiteral("no X display (DISPLAY=%1)").arg(qEnvironmentVariable("DISPLAY"));
        return;
    }
    int evento = 0, error = 0, mayor = 0, menor = 0;
    if (!XTestQueryExtension(display_, &evento, &error, &mayor, &menor)) {
        error_ = QStringLiteral("the X server has no XTEST extension");
        XCloseDisplay(display_);
        display_ = nullptr;
    }
}

EntradaX::~EntradaX()
{
    // The worker thread is joined before the display it uses is closed.
    Junta();
    if (display_)
        XCloseDisplay(display_);
}

void EntradaX::Junta()
{
    if (hilo_.joinable())
        hilo_.join();
}

void EntradaX::Ejecuta(GuionX guion)
{
    // A run still in progress is joined first, so only one script uses the connection at a time.
    Junta();
    if (!display_)
        return;
    terminado_ = false;
    // The script is moved into the thread, which then owns it.
    hilo_ = std::thread([this, guion = std::move(guion)] {
        Corre(guion);
        terminado_ = true;
    });
}

bool EntradaX::Termino(int limiteMs)
{
    // qWaitFor keeps processing Qt events while it waits. The thread is joined only on success;
    // after a timeout it keeps running until the next Ejecuta or the destructor joins it.
    const bool termino = QTest::qWaitFor([this] { return terminado_.load(); }, limiteMs);
    if (termino)
        Junta();
    return termino;
}

void EntradaX::Corre(const GuionX& guion)
{
    Display* d = display_;
    for (const GuionX::Paso& paso : guion.pasos_) {
        switch (paso.tipo) {
        case GuionX::Paso::Tecla:
            PulsaSimbolo(d, SimboloDeTecla(paso.tecla));
            break;
        case GuionX::Paso::TeclaCon: {
            // The modifier is pressed before the key and released after it, with Shift added
            // inside when the key needs it.
            const KeyCode modificador = XKeysymToKeycode(d, SimboloDeTecla(paso.modificador));
            XTestFakeKeyEvent(d, modificador, True, CurrentTime);
            PulsaSimbolo(d, SimboloDeTecla(paso.tecla));
            XTestFakeKeyEvent(d, modificador, False, CurrentTime);
            XSync(d, False);
            break;
        }
        case GuionX::Paso::Mueve: {
            const QPoint donde = EnLaPantalla(d, paso.donde);
            // Screen -1 tells XTEST to move the pointer on the current screen.
            XTestFakeMotionEvent(d, -1, donde.x(), donde.y(), CurrentTime);
            XSync(d, False);
            break;
        }
        case GuionX::Paso::Boton:
            // Button 1 is pressed or released according to abajo.
            XTestFakeButtonEvent(d, 1, paso.abajo ? True : False, CurrentTime);
            XSync(d, False);
            break;
        case GuionX::Paso::Pausa:
            Duerme(paso.ms);
            break;
        case GuionX::Paso::EsperaFoco:
            // The window id is read again on every poll, which is what lets EsperaFocoEn follow a
            // changing atomic.
            EsperaHasta([&] { return FocoEn(d, paso.ventanaConFoco()); });
            break;
        case GuionX::Paso::Espera:
            EsperaHasta(paso.condicion);
            break;
        }
    }
}

} // namespace prueba
