#include "shell/Main.h"

#include "kit/Controls.h"
#include "kit/Guarded.h"
#include "kit/MessageBoxes.h"
#include "kit/ResourceLibrary.h"
#include "mxtraza/MxTraza.h"
#include "platform/Drives.h"
#include "shell/AppState.h"
#include "shell/Eventos.h"
#include "shell/MainWindow.h"
#include "shell/TidyMxTraza.h"

#include <QApplication>
#include <QFont>

#include <cstdio>

namespace shell {

namespace {

void Fuentes(AppState& app)
{
    app.oFontBold = kit::MakeFont(QStringLiteral("Ms Sans Serif"), 8, true);
    app.oFontList = kit::MakeFont(QStringLiteral("Tahoma"), 11);
}

void Libera(AppState& app, kit::ResourceLibrary& recursos)
{
    recursos.Release();
    app.oFontBold = QFont();
    app.oFontList = QFont();
    app.oFondo = QBrush();
    app.oServicio.Release();
    app.tablas.CloseAll();
}

} // namespace

int MAIN(const Pantallas& pantallas)
{
    // Hidden deleted rows, shared opens, balloon tooltips and the focused field's colour are the
    // defaults of the table engine and the kit.
    const platform::Drives unidades = platform::Drives::FromEnvironment();
    if (!unidades.MappingErrors().isEmpty())
        std::fprintf(stderr, "quorvane: QUORVANE_DRIVES: %s\n", qPrintable(unidades.MappingErrors()));

    // The resource library.
    kit::ResourceLibrary recursos(kit::ResourceLibrary::BesideProgram(QStringLiteral("quorvane.rcc")));
    if (!recursos.Load()) {
        std::fprintf(stderr, "quorvane: %s\n", qPrintable(recursos.ErrorText()));
        kit::ShowStop(recursos.ErrorText());
    }

    // The application object and the settings.
    AppState& app = App();
    const QString clean = LeeEstadoInicial(app);

    // The event catalogue (a missing EVENTOS reaches the default error handler).
    kit::RunHandled(QStringLiteral("CargaEventos"), [] { CargaEventos(); });

    // The start-up tidy of the back-office dispensation table, then [User] Clean := today.
    TidyHooks tidy;
    tidy.writeClean = [](const QString& hoy) { EscribeIni(QStringLiteral("User"), QStringLiteral("Clean"), hoy); };
    TidyMxTraza(mxtraza::MxTrazaPath(unidades.CurrentRoot()), clean, tidy);

    // The background, the fonts and the icon.
    app.oFondo = QBrush(kit::Bitmap(QStringLiteral("frascosgris")));
    Fuentes(app);
    qApp->setWindowIcon(QIcon(kit::Bitmap(QStringLiteral("recicle"))));

    // The main window, locked until the key is accepted, centred; its event loop.
    int codigo = 0;
    {
        MainWindow ventana(app, pantallas);
        ventana.show();
        codigo = qApp->exec();
    }

    // Shut-down.
    Libera(app, recursos);
    return codigo;
}

} // namespace shell
