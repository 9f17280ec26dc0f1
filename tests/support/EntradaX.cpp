#include "support/EntradaX.h"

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
    if (c == QLatin1Char(' '))
        return XK_space;
    return XStringToKeysym(QString(c).toLatin1().constData());
}

KeySym SimboloDeTecla(const QString& nombre)
{
    return nombre.size() == 1 ? SimboloDe(nombre.at(0)) : XStringToKeysym(nombre.toLatin1().constData());
}

// Presses and releases the key of `simbolo`, with Shift when the key gives it only shifted.
void PulsaSimbolo(Display* d, KeySym simbolo)
{
    const KeyCode codigo = XKeysymToKeycode(d, simbolo);
    if (codigo == 0)
        return;
    const bool mayuscula = XkbKeycodeToKeysym(d, codigo, 0, 0) != simbolo;
    const KeyCode shift = XKeysymToKeycode(d, XK_Shift_L);
    if (mayuscula)
        XTestFakeKeyEvent(d, shift, True, CurrentTime);
    XTestFakeKeyEvent(d, codigo, True, CurrentTime);
    XTestFakeKeyEvent(d, codigo, False, CurrentTime);
    if (mayuscula)
        XTestFakeKeyEvent(d, shift, False, CurrentTime);
    XSync(d, False);
}

} // namespace

QPoint CentroDe(const QWidget* control)
{
    return control->mapToGlobal(control->rect().center());
}

GuionX& GuionX::Teclea(const QString& texto, int msEntreTeclas)
{
    for (const QChar c : texto) {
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

GuionX& GuionX::Mueve(QPoint donde)
{
    pasos_.push_back({Paso::Mueve, {}, {}, donde, false, 0, {}});
    return *this;
}

GuionX& GuionX::Clic(QPoint donde)
{
    Mueve(donde);
    pasos_.push_back({Paso::Boton, {}, {}, donde, true, 0, {}});
    Pausa(40);
    pasos_.push_back({Paso::Boton, {}, {}, donde, false, 0, {}});
    return *this;
}

GuionX& GuionX::Presiona(QPoint donde)
{
    Mueve(donde);
    pasos_.push_back({Paso::Boton, {}, {}, donde, true, 0, {}});
    return *this;
}

GuionX& GuionX::Suelta()
{
    pasos_.push_back({Paso::Boton, {}, {}, {}, false, 0, {}});
    return *this;
}

GuionX& GuionX::DobleClic(QPoint donde, int msEntreClics)
{
    Clic(donde);
    Pausa(msEntreClics);
    pasos_.push_back({Paso::Boton, {}, {}, donde, true, 0, {}});
    Pausa(40);
    pasos_.push_back({Paso::Boton, {}, {}, donde, false, 0, {}});
    return *this;
}

GuionX& GuionX::Pausa(int ms)
{
    pasos_.push_back({Paso::Pausa, {}, {}, {}, false, ms, {}});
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
    Junta();
    if (!display_)
        return;
    terminado_ = false;
    hilo_ = std::thread([this, guion = std::move(guion)] {
        Corre(guion);
        terminado_ = true;
    });
}

bool EntradaX::Termino(int limiteMs)
{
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
            const KeyCode modificador = XKeysymToKeycode(d, SimboloDeTecla(paso.modificador));
            XTestFakeKeyEvent(d, modificador, True, CurrentTime);
            PulsaSimbolo(d, SimboloDeTecla(paso.tecla));
            XTestFakeKeyEvent(d, modificador, False, CurrentTime);
            XSync(d, False);
            break;
        }
        case GuionX::Paso::Mueve:
            XTestFakeMotionEvent(d, -1, paso.donde.x(), paso.donde.y(), CurrentTime);
            XSync(d, False);
            break;
        case GuionX::Paso::Boton:
            XTestFakeButtonEvent(d, 1, paso.abajo ? True : False, CurrentTime);
            XSync(d, False);
            break;
        case GuionX::Paso::Pausa:
            Duerme(paso.ms);
            break;
        case GuionX::Paso::Espera: {
            const QDeadlineTimer limite(20000);
            while (!paso.condicion() && !limite.hasExpired())
                Duerme(5);
            break;
        }
        }
    }
}

} // namespace prueba
