// The settings and maintenance screens as the program's main window opens them.
#include "RefsEntorno.h"

#include "kit/Controls.h"
#include "kit/Desk.h"
#include "kit/Dialog.h"
#include "kit/EntryField.h"
#include "kit/ListControl.h"
#include "kit/ListModel.h"
#include "kit/ResourceLibrary.h"
#include "kit/ScriptedDesk.h"
#include "platform/Settings.h"
#include "shell/Glns.h"
#include "shell/MainWindow.h"
#include "shell/PantallasReferencias.h"
#include "tables/Table.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QToolButton>
#include <QtTest>

using namespace shell;

namespace {

// Stored settings written before the window exists; they match the values Ventana puts in the
// application state, and their Tipo of 2 is what the settings test later sees replaced by 1.
const QByteArray kIni = "[User]\r\nTipo=2\r\ngln=7790000000099\r\nUsuario=farmacia\r\nPassword=secreta\r\n";

// The main window over the working folder, with the screens the program hooks to it.
class Ventana {
public:
    // Writes the settings file, fills the shared application state with the same user data, and
    // registers the reference screens into Pantallas before constructing the window, which
    // receives them at construction.
    explicit Ventana(const RefsEntorno& entorno)
    {
        entorno.EscribeIni(kIni);
        AppState& app = App();
        app.cPassword = QStringLiteral("secreta");
        app.cUsuario = QStringLiteral("farmacia");
        app.cGlnPropio = QStringLiteral("7790000000099");
        app.nTipoAgente = 1;
        app.oFontBold = kit::MakeFont(QStringLiteral("Ms Sans Serif"), 8, true);
        Pantallas pantallas;
        PonPantallasDeReferencias(pantallas);
        ventana_ = std::make_unique<MainWindow>(app, pantallas);
        ventana_->show();
    }
    MainWindow& operator*() const { return *ventana_; }
    MainWindow* operator->() const { return ventana_.get(); }

    // Runs the window's key check with the stored key and reports whether it was accepted; the
    // tests call it before opening any guarded screen.
    bool Entra()
    {
        QString clave = QStringLiteral("secreta");
        return ventana_->INGRESO(clave);
    }

    // An item of the menu "BASES DE DATOS" by its text.
    QAction* ItemBases(const QString& texto) const
    {
        // Top-level menu titles are compared with their '&' mnemonic markers removed, item texts
        // exactly; nullptr is returned when either is not found.
        for (QAction* menu : ventana_->menuBar()->actions())
            if (QString(menu->text()).remove(QLatin1Char('&')) == QLatin1String("BASES DE DATOS"))
                for (QAction* item : menu->menu()->actions())
                    if (item->text() == texto)
                        return item;
        return nullptr;
    }

private:
    std::unique_ptr<MainWindow> ventana_;
};

// Reads the GLN of the row at index 1 of GLNS, the own row that the settings screen keeps in line
// with the stored GLN.
QString GlnPropio(const RefsEntorno& entorno)
{
    auto t = tables::Table::Open(entorno.Tabla("GLNS"), tables::OpenMode::Shared);
    return LeeGlns(*t).at(1).gln;
}

} // namespace

class TestAbreReferencias : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The dialogs are loaded from the compiled resource file once for all cases; a load
        // failure stops the run with the library's error text.
        library_ = std::make_unique<kit::ResourceLibrary>(QStringLiteral(QV_BINARY_DIR "/quorvane.rcc"));
        QVERIFY2(library_->Load(), qPrintable(library_->ErrorText()));
    }

    void datosButtonOpensTheSettingsScreen()
    {
        RefsEntorno entorno;
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        Ventana ventana(entorno);
        // Bar button 7 opens the settings screen.
        QToolButton* datos = ventana->Boton(7);

        // Locked until the key: the strict desk would stop the test on an unscripted dialog.
        QTest::mouseClick(datos, Qt::LeftButton);
        QVERIFY(desk.Dialogs().isEmpty());
        QVERIFY(ventana.Entra());
        // Clear drops what the desk recorded so far, so the later checks see only the events of
        // the second click.
        desk.Clear();

        desk.QueueDialog("claveacceso", [](kit::Dialog& d) {
            QTest::keyClicks(d.Field(4003), "secreta");
            d.Button(4004)->click();
        });
        // The datos script clicks the first radio and then the save button, so the saved Tipo
        // becomes 1.
        desk.QueueDialog("datos", [](kit::Dialog& d) {
            d.Button(4014)->click();
            d.Button(4005)->click();
        });
        QTest::mouseClick(datos, Qt::LeftButton);
        QVERIFY(!desk.PendingScripts());
        // The bar button plays nothing; the screen's own buttons click.
        QCOMPARE(desk.Events(), (QStringList{"dialog:claveacceso", "click", "dialog:datos", "click"}));
        // Both dialogs are centred on the screen, not placed at the window's offset.
        const QPoint centro = QGuiApplication::primaryScreen()->geometry().center();
        for (const kit::ScriptedDesk::ShownDialog& d : desk.Dialogs())
            QCOMPARE(d.position + QPoint(d.size.width() / 2, d.size.height() / 2), centro);
        QCOMPARE(platform::LeeIni("User", "Tipo", entorno.Ini()), QStringLiteral("1"));
        QCOMPARE(platform::LeeIni("User", "Password", entorno.Ini()), QStringLiteral("secreta"));
        // The own row of GLNS now carries the GLN from the settings file.
        QCOMPARE(GlnPropio(entorno), QStringLiteral("7790000000099"));
    }

    void basesMenuOpensTheMaintenanceScreen_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("primera");
        // Each row gives the menu item text, the title the screen shows and the header of its
        // first column; the item text is shorter than the title.
        QTest::newRow("glns") << "BASE DE DATOS DE GLNS DE ORIGEN" << "BASE DE DATOS DE GLN'S DE ORIGEN" << "GLN";
        QTest::newRow("eventos") << "BASE DE DATOS DE EVENTOS DE TRAZA" << "BASE DE DATOS DE EVENTOS DE TRAZABILIDAD"
                                 << "COD.";
    }

    void basesMenuOpensTheMaintenanceScreen()
    {
        QFETCH(QString, item);
        QFETCH(QString, titulo);
        QFETCH(QString, primera);
        RefsEntorno entorno;
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        Ventana ventana(entorno);
        // With the key already accepted by Entra, the menu opens the screen directly, so only the
        // BASES dialog is scripted.
        QVERIFY(ventana.Entra());
        desk.Clear();
        QAction* accion = ventana.ItemBases(item);
        QVERIFY(accion);

        QString mostrado, cabecera;
        desk.QueueDialog("BASES", [&](kit::Dialog& d) {
            mostrado = d.Label(4002)->text();
            // The header is read only when control 4001 is a ListControl; otherwise it stays empty
            // and the comparison below fails.
            if (auto* grilla = qobject_cast<kit::ListControl*>(d.Control(4001)))
                cabecera = grilla->model()->column(0).header;
            d.Button(4015)->click();
        });
        accion->trigger();
        QVERIFY(!desk.PendingScripts());
        QCOMPARE(mostrado, titulo);
        QCOMPARE(cabecera, primera);
        // The menu item plays nothing; the exit button clicks.
        QCOMPARE(desk.Events(), (QStringList{"dialog:BASES", "click"}));
        // Unlike the centred settings dialogs, the maintenance screen is placed at the window's
        // offset.
        QCOMPARE(desk.Dialogs().at(0).position, kit::Dialog::OffsetFrom(&*ventana));
    }

    // A missing table reaches the error handler; the window goes on.
    void missingTableFromTheWindowIsReported_data()
    {
        QTest::addColumn<QString>("archivo");
        QTest::addColumn<bool>("porMenu");
        QTest::newRow("glns, settings button") << "GLNS.DBF" << false;
        QTest::newRow("glns, menu") << "GLNS.DBF" << true;
        QTest::newRow("eventos, menu") << "EVENTOS.DBF" << true;
    }

    void missingTableFromTheWindowIsReported()
    {
        QFETCH(QString, archivo);
        QFETCH(bool, porMenu);
        RefsEntorno entorno;
        // The table file is removed before the window is built, so the failure happens when the
        // screen is opened.
        QVERIFY(QFile::remove(entorno.Carpeta() + QLatin1Char('/') + archivo));
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        Ventana ventana(entorno);
        QVERIFY(ventana.Entra());
        desk.Clear();
        // The queued Continue answers the error report, letting the window go on.
        desk.QueueAnswer(kit::kAnswerContinue);
        if (porMenu) {
            const bool glns = archivo.startsWith(QLatin1String("GLNS"));
            ventana.ItemBases(glns ? QStringLiteral("BASE DE DATOS DE GLNS DE ORIGEN")
                                   : QStringLiteral("BASE DE DATOS DE EVENTOS DE TRAZA"))
                ->trigger();
        } else {
            QTest::mouseClick(ventana->Boton(7), Qt::LeftButton);
        }
        QCOMPARE(desk.Boxes().size(), 1);
        QCOMPARE(desk.Boxes()[0].kind, kit::BoxKind::ErrorReport);
        // The report names the table without its extension, e.g. GLNS.DBF gives GLNS.
        QVERIFY2(desk.Boxes()[0].text.contains(archivo.section(QLatin1Char('.'), 0, 0)),
                 qPrintable(desk.Boxes()[0].text));
        // No dialog appears on any path, even through the settings button that otherwise shows the
        // key dialog first: the missing table is reported before it. EndedWith being false means
        // the program was not ended.
        QVERIFY(desk.Dialogs().isEmpty());
        QVERIFY(!desk.EndedWith());
        QVERIFY(ventana->isVisible());
    }

private:
    std::unique_ptr<kit::ResourceLibrary> library_;
};

int main(int argc, char** argv)
{
    // The offscreen platform is set before QApplication is created, so the widgets need no
    // display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestAbreReferencias test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_abrereferencias.moc"
