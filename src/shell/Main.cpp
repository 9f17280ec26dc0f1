#include "shell/Main.h"

#include "platform/Clock.h"
#include "shell/AppState.h"
#include "shell/MainWindow.h"
#include "shell/Recursos.h"

#include <QApplication>
#include <QFont>

#include <cstdio>

namespace shell {

namespace {

void Fuentes(AppState& app)
{
    app.oFontBold = QFont(QStringLiteral("Ms Sans Serif"));
    app.oFontBold.setPixelSize(8);
    app.oFontBold.setWeight(QFont::Bold);
    app.oFontList = QFont(QStringLiteral("Tahoma"));
    app.oFontList.setPixelSize(11);
}

void Libera(AppState& app, ResourceLibrary& recursos)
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
    // 1. Rows marked deleted are hidden and tables open shared: the defaults of the work areas.
    // 2. The entry field that has the focus is painted on RGB(242,245,253).
    qApp->setStyleSheet(QStringLiteral("QLineEdit:focus { background-color: rgb(242,245,253); }"));

    // 3. The resource library.
    ResourceLibrary recursos;
    if (!recursos.Loaded())
        std::fprintf(stderr, "quorvane: %s\n", qPrintable(recursos.Error()));

    // 5-7. The application object and the settings.
    AppState& app = App();
    const QString clean = LeeEstadoInicial(app);

    // 8. The event catalogue.
    // TODO(refs): CargaEventos();

    // 9. The start-up tidy of the back-office dispensation table, then [User] Clean := today.
    // TODO(tables): TidyMxTraza(MxTrazaPath(drive root), clean, hooks writing Clean);
    (void)clean;

    // 10. The background, the fonts and the icon.
    app.oFondo = QBrush(Bitmap(QStringLiteral("frascosgris")));
    Fuentes(app);
    qApp->setWindowIcon(QIcon(Bitmap(QStringLiteral("recicle"))));

    // 11-13. The main window, locked until the key is accepted, centred; its event loop.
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
