/*
 * Shared parts of the screenshot tests. Each test is skipped unless a screenshot folder is
 * configured, and the main window is built with the demo's look and unlocked.
 */
#include "support/Pantallazo.h"

#include "kit/Controls.h"
#include "kit/ResourceLibrary.h"
#include "shell/AppState.h"
#include "shell/MainWindow.h"

namespace prueba {

void PruebaDePantallazos::initTestCase()
{
    // Without the folder variable the whole test class is skipped.
    if (CarpetaDePantallazos().isEmpty())
        QSKIP("set QV_SCREENSHOTS to a folder and run on a display (scripts/screenshots.sh)");
}

std::unique_ptr<shell::MainWindow> VentanaPrincipal()
{
    shell::AppState& app = shell::App();
    // The background and fonts are set on the shared application state before the window is built.
    app.oFondo = QBrush(kit::Bitmap(QStringLiteral("frascosgris")));
    app.oFontBold = kit::MakeFont(QStringLiteral("Ms Sans Serif"), 8, true);
    app.oFontList = kit::MakeFont(QStringLiteral("Tahoma"), 11);
    auto ventana = std::make_unique<shell::MainWindow>(app, shell::Pantallas{});
    ventana->show();
    QString clave = app.cPassword;
    // The window is unlocked with the password already held in the application state.
    ventana->INGRESO(clave);
    return ventana;
}

} // namespace prueba
