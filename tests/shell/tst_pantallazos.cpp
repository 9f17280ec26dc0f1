// Screenshots of the shell's screens at 1024 x 768 under a window manager (scripts/screenshots.sh):
// the main window locked and unlocked, the settings screen's two dialogs, the maintenance grids, the
// new-partner dialog, message boxes with long fixed lines and the Open dialog. Skipped without
// QV_SCREENSHOTS.
#include "RefsEntorno.h"
#include "common/VentanaActiva.h"
#include "support/Pantallazo.h"

#include "kit/Controls.h"
#include "kit/Dialog.h"
#include "kit/EntryField.h"
#include "kit/RealDesk.h"
#include "kit/ResourceLibrary.h"
#include "kit/ScriptedDesk.h"
#include "shell/AppState.h"
#include "shell/ExisteGln.h"
#include "shell/MainWindow.h"
#include "shell/PantallasReferencias.h"
#include "tables/Session.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QtTest>

#include <tuple>

using namespace shell;

// recursos_ is only built here; its Load waits until initTestCase has checked that screenshots
// were asked for.
class PantallazosTest : public QObject {
    Q_OBJECT
    kit::ResourceLibrary recursos_{QStringLiteral(QV_BINARY_DIR "/quorvane.rcc")};

private slots:
    void initTestCase()
    {
        // An empty screenshot folder means QV_SCREENSHOTS is unset, so the whole class is skipped
        // before any resource is loaded.
        if (prueba::CarpetaDePantallazos().isEmpty())
            QSKIP("set QV_SCREENSHOTS to a folder and run on a display (scripts/screenshots.sh)");
        QVERIFY2(recursos_.Load(), qPrintable(recursos_.ErrorText()));
    }

    void pantallas()
    {
        RefsEntorno entorno;
        // The ini uses CRLF line ends, and the AppState fields below repeat its user, password and
        // GLN so the windows show matching values.
        entorno.EscribeIni("[User]\r\nTipo=2\r\ngln=7790000000099\r\nUsuario=farmacia\r\nPassword=secreta\r\n");
        AppState& app = App();
        app.cPassword = QStringLiteral("secreta");
        app.cUsuario = QStringLiteral("farmacia");
        app.cGlnPropio = QStringLiteral("7790000000099");
        app.cUrl = QStringLiteral("https://trazabilidad.servicio.example.gob.ar:443/trazamed.WebServiceService/produccion");
        // Background and fonts go on the shared state before MainWindow is built, so the window
        // picks them up when it is constructed.
        app.oFondo = QBrush(kit::Bitmap(QStringLiteral("frascosgris")));
        app.oFontBold = kit::MakeFont(QStringLiteral("Ms Sans Serif"), 8, true);
        app.oFontList = kit::MakeFont(QStringLiteral("Tahoma"), 11);
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        Pantallas pantallas;
        // The screens are filled in before the window gets them; the same Pantallas object is
        // later used to open the datos and BASES screens directly.
        PonPantallasDeReferencias(pantallas);
        MainWindow ventana(app, pantallas);
        ventana.show();
        // Taken before INGRESO runs, so this shot shows the locked main window.
        QVERIFY(prueba::Pantallazo(QStringLiteral("01-principal-bloqueada"), &ventana));

        // The window manager offers no maximise and the window keeps its size.
        ventana.showMaximized();
        // The 600 ms wait gives the window manager time to act on the maximise request before the
        // size is compared.
        QTest::qWait(600);
        QCOMPARE(ventana.size(), kTamanoVentana);
        ventana.showNormal();

        // Each box is owned by a unique_ptr inside the lambda and destroyed when it returns, so
        // only one box is on screen at a time. A failing QVERIFY returns from the lambda only, but
        // the failure is still recorded.
        const auto caja = [&](const QString& nombre, kit::BoxKind tipo, const QString& titulo, const QString& texto) {
            const std::unique_ptr<QMessageBox> mensaje = kit::MakeMessageBox({tipo, titulo, texto}, &ventana);
            mensaje->show();
            QVERIFY(prueba::Pantallazo(nombre, mensaje.get()));
        };
        caja(QStringLiteral("02-caja-clave"), kit::BoxKind::Stop, QStringLiteral("ERROR"),
             QStringLiteral("Clave de ingreso incorrecta..."));
        {
            // Minimised by the window manager (which takes the owner with it), the box and the main
            // window come straight back.
            const std::unique_ptr<QMessageBox> mensaje = kit::MakeMessageBox(
                {kit::BoxKind::Stop, QStringLiteral("ERROR"), QStringLiteral("Clave de ingreso incorrecta...")}, &ventana);
            mensaje->show();
            // The box must have its frame before it is minimised; without one the window manager
            // would not restore it.
            QVERIFY(prueba::Enmarcada(mensaje.get()));
            mensaje->showMinimized();
            QTest::qWait(600);
            QTRY_VERIFY(!mensaje->isMinimized() && !ventana.isMinimized() && mensaje->isVisible());
            QVERIFY(prueba::Pantallazo(QStringLiteral("02b-caja-tras-minimizar"), mensaje.get()));
        }

        QString clave = QStringLiteral("secreta");
        // Unlocks the window with the same password that is stored in AppState.
        QVERIFY(ventana.INGRESO(clave));
        QVERIFY(prueba::Pantallazo(QStringLiteral("03-principal"), &ventana));
        // The menu bar is opened two ways: F10 alone and Alt+B.
        for (const auto& [nombre, tecla, modificador] :
             {std::tuple{QStringLiteral("03b-menu-f10"), Qt::Key_F10, Qt::NoModifier},
              std::tuple{QStringLiteral("03c-menu-alt-b"), Qt::Key_B, Qt::AltModifier}}) {
            // The window is activated again each round so the key reaches it after the previous
            // menu has closed.
            ventana.activateWindow();
            QVERIFY(prueba::VentanaActiva(&ventana));
            QTest::keyClick(&ventana, tecla, modificador);
            QMenu* abierto = nullptr;
            // The popup is found through activePopupWidget, and the condition is retried until it
            // appears.
            QTRY_VERIFY((abierto = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr);
            QVERIFY(prueba::Pantallazo(nombre, &ventana));
            // Closing the menu leaves no popup open when the next round starts.
            abierto->close();
        }
        caja(QStringLiteral("04-caja-faltan-datos"), kit::BoxKind::Alert, QStringLiteral(" MUCHA ATENCION..."),
             QStringLiteral("Antes de comenzar a usar el Sistema Quorvane debe ingresar   \r\n"
                            "Su GLN, NRO DE USUARIO y CONTRASEÑA en la pantalla de DATOS  \r\n\r\n"
                            "SI ESTOS DATOS SON INCORRECTOS NO PODRA EFECTUAR OPERACIONES DE TRAZA  "));
        caja(QStringLiteral("05-caja-sale"), kit::BoxKind::YesNo, QStringLiteral("Por favor responda..."),
             QStringLiteral("SALE DEL SISTEMA ?"));
        caja(QStringLiteral("06-caja-mxtraza"), kit::BoxKind::Alert, QStringLiteral(" SELECCION DE ARCHIVO MXTRAZA.DBF"),
             QStringLiteral("COMO NO SE HA ENCONTRADO EL ARCHIVO \\MELDORIX\\MXTRAZA.DBF NECESARIO PARA   \r\n"
                            "REALIZAR ESTE PROCESO, UD. DEBERA UBICARLO MANUALMENTE EN SU DISCO PARA\r\n"
                            "PODER CONTINUAR..."));

        // The two scripts are queued in the order their dialogs are expected to open: the password
        // prompt, which types the password into field 4003 and clicks 4004, then the datos screen.
        desk.QueueDialog(QStringLiteral("claveacceso"), [](kit::Dialog& d) {
            QTest::keyClicks(d.Field(4003), QStringLiteral("secreta"));
            QVERIFY(prueba::Pantallazo(QStringLiteral("07-claveacceso"), d.Window()));
            d.Button(4004)->click();
        });
        desk.QueueDialog(QStringLiteral("datos"), [](kit::Dialog& d) {
            d.Field(4001)->setFocus();
            QVERIFY(prueba::Pantallazo(QStringLiteral("08-datos"), d.Window()));
        });
        pantallas.datos(ventana.Boton(7));

        for (const auto& [nombre, abre] : {std::pair{QStringLiteral("09-bases-glns"), pantallas.baseGlns},
                                           std::pair{QStringLiteral("10-bases-eventos"), pantallas.baseEventos}}) {
            // The name is copied into the script, which runs inside abre() while that BASES screen
            // is open.
            desk.QueueDialog(QStringLiteral("BASES"), [nombre](kit::Dialog& d) {
                QVERIFY(prueba::Pantallazo(nombre, d.Window()));
            });
            abre();
        }

        // The common Open dialog, in Spanish, its folders as drive-letter paths.
        const QByteArray unidades = qgetenv("QUORVANE_DRIVES");
        // Points drive C at the folder above the environment's own: a folder /tmp/x/refs gives
        // "C=/tmp/x". The old value is saved first and put back afterwards.
        qputenv("QUORVANE_DRIVES", (QStringLiteral("C=") + QFileInfo(entorno.Carpeta()).path()).toUtf8());
        {
            // The filter has the form description|pattern|, and the dialog starts in the
            // environment folder.
            const std::unique_ptr<QFileDialog> archivo = kit::MakeFileDialog(
                {kit::FileMode::Open, QStringLiteral("Importar Datos de Ventas desde Archivo MXTRAZA.DBF"),
                 QStringLiteral("Archivo de Productos Dispensados (mxtraza.dbf)|mxtraza.dbf|"), entorno.Carpeta(), {}},
                &ventana);
            archivo->show();
            QVERIFY(prueba::Pantallazo(QStringLiteral("13-archivo"), archivo.get()));
            // The same dialog is shot a second time in detail view.
            archivo->setViewMode(QFileDialog::Detail);
            QVERIFY(prueba::Pantallazo(QStringLiteral("13b-archivo-detalle"), archivo.get()));
        }
        qputenv("QUORVANE_DRIVES", unidades);

        // The Yes answer is for the question ExisteGln asks before it opens the glnnew dialog
        // scripted just below.
        desk.QueueAnswer(kit::kAnswerYes);
        desk.QueueDialog(QStringLiteral("glnnew"), [](kit::Dialog& d) {
            QVERIFY(prueba::Pantallazo(QStringLiteral("11-glnnew"), d.Window()));
        });
        tables::Session areas;
        QComboBox lista;
        ExisteGln(areas, &lista, QStringLiteral("7793000000015"));
        // No pending scripts means every queued dialog script actually ran.
        QVERIFY(!desk.PendingScripts());
    }
};

QV_PANTALLAZOS_MAIN(PantallazosTest)

#include "tst_pantallazos.moc"
