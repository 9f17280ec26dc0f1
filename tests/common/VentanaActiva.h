#pragma once
// Waiting for a window to take the keyboard. QTest::qWaitForWindowActive also counts a dialog as
// active while the window it belongs to still is, before the dialog's own activation arrives; keys
// and clicks sent then reach a field that has not had its focus-in yet.
#include <QApplication>
#include <QTest>
#include <QWidget>

namespace prueba {

inline bool VentanaActiva(QWidget* widget, int limitMs = 5000)
{
    QWidget* ventana = widget->window();
    return QTest::qWaitFor([ventana] { return QApplication::activeWindow() == ventana; }, limitMs);
}

} // namespace prueba
