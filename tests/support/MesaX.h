#pragma once
// The desk of the tests typed through the window system: real message boxes and dialogs, as the
// program shows them, answered by the keys and clicks of the test (support/EntradaX.h); the screens'
// dialogs run the test's script once open. The click sound and the beep are counted, not played.
#include "kit/RealDesk.h"
#include "support/EntradaX.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <deque>
#include <functional>

namespace prueba {

class MesaX : public QObject, public kit::RealDesk {
public:
    using Guion = std::function<void(kit::Dialog&)>;

    MesaX();
    ~MesaX() override;

    // The script run once the dialog of template `nombre` is on screen; the dialog is closed after it.
    void QueueDialog(const QString& nombre, Guion guion);

    // Every box shown, in order.
    QList<kit::Box> Cajas() const { return cajas_; }
    // Their titles.
    QStringList Titulos() const;
    // The number of boxes that have become the active window so far; a script reads it from the
    // thread that types (GuionX::Espera) to answer a box once the user could see it.
    const std::atomic<int>& CajasActivadas() const { return activadas_; }
    // True from a box's activation until another window is active again: keys typed before that go
    // nowhere, as with a real keyboard.
    bool CajaActiva() const { return cajaActiva_; }
    int Clics() const { return clics_; }
    // The steps (GuionX::Luego) of the answer of the `n`-th box: once it is up and the X server gives it the keyboard,
    // the key `tecla` ("Return", "Escape").
    std::function<void(GuionX&)> Responde(int n, const QString& tecla) const;
    // The boxes that nobody answered within 30 s, closed by the desk so that the test ends.
    QStringList SinRespuesta() const { return sinRespuesta_; }

    int ShowBox(const kit::Box& box, QWidget* parent) override;
    void Click() override { ++clics_; }
    void Beep() override {}
    void PlaySound(const QString&) override {}
    void EndProgram(int) override {}
    void DialogOpened(kit::Dialog& dialog) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Pendiente {
        QString nombre;
        Guion guion;
    };
    std::deque<Pendiente> guiones_;
    QList<kit::Box> cajas_;
    std::atomic<int> activadas_{0};
    std::atomic<bool> cajaActiva_{false};
    std::atomic<unsigned long> ventanaCaja_{0};
    QStringList sinRespuesta_;
    int clics_ = 0;
};

} // namespace prueba
