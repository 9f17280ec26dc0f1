#pragma once
// Screenshots of the screens as a pharmacist sees them: with QV_SCREENSHOTS naming a folder and the
// tests running on a real display (scripts/screenshots.sh: Xvfb at 1024 x 768 with a window manager),
// the whole screen, window frames included, is saved as <folder>/<name>.png.
#include "kit/Guarded.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QString>
#include <QTest>
#include <QWidget>
#include <memory>

namespace shell { class MainWindow; }

namespace prueba {

inline QString CarpetaDePantallazos()
{
    return qEnvironmentVariable("QV_SCREENSHOTS");
}

// Main of a test that takes screenshots: offscreen unless screenshots were asked for.
inline void PlataformaDePrueba()
{
    if (CarpetaDePantallazos().isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// True once `ventana` is on screen and the window manager has framed and placed it.
inline bool Enmarcada(QWidget* ventana)
{
    return QTest::qWaitForWindowExposed(ventana) &&
           QTest::qWaitFor([ventana] { return ventana->frameGeometry().size() != ventana->size(); }, 10000);
}

// Saves the screen once `ventana` is shown and framed; true when saved.
inline bool Pantallazo(const QString& nombre, QWidget* ventana)
{
    const QString carpeta = CarpetaDePantallazos();
    if (carpeta.isEmpty() || !ventana || !Enmarcada(ventana))
        return false;
    // Whatever the framing exposed is painted before the grab.
    QCoreApplication::processEvents();
    ventana->repaint();
    QDir().mkpath(carpeta);
    return QGuiApplication::primaryScreen()->grabWindow(0).save(carpeta + QLatin1Char('/') + nombre + QStringLiteral(".png"));
}

// The base of a test class that takes screenshots: each of its tests is skipped without QV_SCREENSHOTS.
class PruebaDePantallazos : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
};

// The main window of the demo's look (background, fonts), shown and unlocked, as the screens' owner.
std::unique_ptr<shell::MainWindow> VentanaPrincipal();

} // namespace prueba

// The main of a test that takes screenshots, running the test object of class `Clase`.
#define QV_PANTALLAZOS_MAIN(Clase)                                                                     \
    int main(int argc, char** argv)                                                                    \
    {                                                                                                  \
        prueba::PlataformaDePrueba();                                                                  \
        kit::Application app(argc, argv);                                                              \
        Clase test;                                                                                    \
        return QTest::qExec(&test, argc, argv);                                                        \
    }
