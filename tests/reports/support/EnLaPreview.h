#pragma once
// Acting on a print preview from a test: the preview's wait runs its own event loop, so the action
// is armed before the print starts and runs once the preview is on screen.
#include "reports/Preview.h"

#include <QTimer>
#include <functional>

namespace prueba {

// Runs `accion` on the preview once it is open (rendering processes messages before it is), then
// closes it.
inline void EnLaPreview(std::function<void(reports::TPreview&)> accion)
{
    QTimer::singleShot(10, [accion] {
        reports::TPreview* p = reports::TPreview::Open();
        if (!p)
            return EnLaPreview(accion);
        accion(*p);
        p->Salir();
    });
}

} // namespace prueba
