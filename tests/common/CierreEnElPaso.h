#pragma once
// The window's close box pressed while a screen runs a pass of requests. Armed right before the
// action that starts the pass, the close request comes the first time the pass lets pending messages
// through; it records whether the screen was busy then and whether it stayed open.
#include "kit/Busy.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QTimer>
#include <QtTest/qtestspontaneevent.h>

namespace prueba {

// The close box: the window manager's request reaches the window as a spontaneous close event, and
// the window system hides the window when the event comes back accepted.
inline void CierraConLaCaja(QWidget* ventana)
{
    QCloseEvent cierre;
    QSpontaneKeyEvent::setSpontaneous(&cierre); // as the window system delivers it (sendEvent would clear it)
    QCoreApplication::instance()->notify(ventana, &cierre);
    if (cierre.isAccepted() && ventana->isVisible())
        ventana->hide();
}

struct CierreEnElPaso {
    bool pedido = false;        // the close box was pressed
    bool ocupada = false;       // while the screen ran its pass
    bool siguioAbierta = false; // and the screen stayed open

    void Arma(QDialog* pantalla)
    {
        QTimer::singleShot(0, pantalla, [this, pantalla] {
            pedido = true;
            ocupada = kit::IsBusy(pantalla);
            CierraConLaCaja(pantalla);
            siguioAbierta = pantalla->isVisible();
        });
    }
};

} // namespace prueba
