/*
 * A desk for tests driven through the window system, where message boxes and dialogs really
 * appear. Each box shown is recorded, and one still up after 30 s is rejected. Dialogs are matched
 * in order against the queued scripts by name. Any other dialog is closed at once. An
 * application-wide event filter counts message-box activations and stores the box's window id in
 * atomics, so the typing thread can wait for a box before answering it. A script queued with
 * QueueDialog must be in place before its dialog opens.
 */
#include "support/MesaX.h"

#include "kit/Dialog.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMessageBox>
#include <QTimer>

namespace prueba {

MesaX::MesaX()
{
    // Installed on the application, so the filter sees window activations of every top-level
    // widget, message boxes included.
    qApp->installEventFilter(this);
}

MesaX::~MesaX()
{
    qApp->removeEventFilter(this);
}

QStringList MesaX::Titulos() const
{
    QStringList titulos;
    for (const kit::Box& caja : cajas_)
        titulos << caja.title;
    return titulos;
}

void MesaX::QueueDialog(const QString& nombre, Guion guion)
{
    guiones_.push_back({nombre, std::move(guion)});
}

int MesaX::ShowBox(const kit::Box& box, QWidget* parent)
{
    // The box is recorded before it is shown, so Cajas() lists it even while it is still open.
    cajas_.append(box);
    // The watchdog is local: it can only fire while RealDesk::ShowBox runs and keeps events
    // flowing, and it is destroyed when ShowBox returns.
    QTimer vigia;
    vigia.setSingleShot(true);
    QObject::connect(&vigia, &QTimer::timeout, [this, &box] {
        // A box is closed only if a message box is still the active modal widget after 30 s; its
        // title goes to SinRespuesta().
        if (auto* caja = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            sinRespuesta_ << box.title;
            caja->reject();
        }
    });
    vigia.start(30000);
    return RealDesk::ShowBox(box, parent);
}

std::function<void(GuionX&)> MesaX::Responde(int n, const QString& tecla) const
{
    // `n` counts from 1: Responde(2, "Return") waits until a second box has become active, then
    // until the X server gives the last activated box the keyboard. The lambda holds `this`, so
    // the desk must outlive the script.
    return [this, n, tecla](GuionX& guion) {
        guion.Espera([this, n] { return activadas_ >= n; }).EsperaFocoEn(ventanaCaja_).Tecla(tecla);
    };
}

void MesaX::DialogOpened(kit::Dialog& dialog)
{
    // Scripts are taken strictly in queue order, with names compared without case. A dialog that
    // is not next in the queue, or that opens when the queue is empty, is closed with 0 and
    // consumes nothing.
    if (guiones_.empty() || guiones_.front().nombre.compare(dialog.Name(), Qt::CaseInsensitive) != 0) {
        dialog.Close(0);
        return;
    }
    // A matching entry is removed even when its script is empty.
    Guion guion = std::move(guiones_.front().guion);
    guiones_.pop_front();
    if (guion)
        guion(dialog);
    if (dialog.IsOpen())
        dialog.Close(0);
}

bool MesaX::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::WindowActivate || !watched->isWidgetType() ||
        !static_cast<QWidget*>(watched)->isWindow())
        return false;
    // Any other top-level activation clears cajaActiva_, so CajaActiva() is true only while a box
    // is the active window.
    const bool caja = qobject_cast<QMessageBox*>(watched) != nullptr;
    cajaActiva_ = caja;
    if (caja) {
        // The id is stored before the count grows. Both are sequentially consistent atomics, so a
        // typing thread that sees the new count also sees this box's window.
        ventanaCaja_ = static_cast<unsigned long>(static_cast<QWidget*>(watched)->winId());
        ++activadas_;
    }
    // The filter only observes; every event goes on to its target.
    return false;
}

} // namespace prueba
