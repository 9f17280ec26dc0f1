// Screenshot of the e-mail form over the print preview, at 1024 x 768 under a window manager
// (scripts/screenshots.sh). Skipped without QV_SCREENSHOTS.
#include "support/Informes.h"
#include "support/Pantallazo.h"

#include "kit/Dialog.h"
#include "kit/EntryField.h"
#include "kit/PrinterDevice.h"
#include "kit/Report.h"
#include "kit/ResourceLibrary.h"
#include "kit/ScriptedDesk.h"
#include "reports/FormularioEmail.h"
#include "reports/Preview.h"
#include "shell/MainWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTimer>
#include <QtTest>

using namespace prueba;

class PantallazosTest : public prueba::PruebaDePantallazos {
    Q_OBJECT

private slots:
    void email()
    {
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        // A 60-row pending preview is shown maximized and painted, so the e-mail form is captured
        // over a real preview.
        reports::TPreview preview(PaginasPendientes(60), BibliotecaPreview());
        preview.oWnd->showMaximized();
        preview.PaintMeta();
        // Fills every field of the form before the first screenshot. The port is set as the
        // editable text of combo 4003, and several recipients go in one field separated by commas.
        desk.QueueDialog("email", [](kit::Dialog& d) {
            d.Combo(4027)->setCurrentIndex(3);
            d.Field(4001)->setText(QStringLiteral("127.0.0.1"));
            d.Combo(4003)->setEditText(QStringLiteral("2525"));
            d.Field(4002)->setText(QStringLiteral("farmacia"));
            d.Field(4004)->setText(QStringLiteral("demo1234"));
            d.Field(4005)->setText(QStringLiteral("farmacia@example.com"));
            d.Field(4006)->setText(QStringLiteral("drogueria@example.com, contador@example.com"));
            d.ControlAs<QPlainTextEdit>(4024)->setPlainText(QStringLiteral("Adjunto el listado de transacciones pendientes."));
            QVERIFY(Pantallazo(QStringLiteral("40-email"), d.Window()));
            // Tab leaves the body for the next control.
            auto* cuerpo = d.ControlAs<QPlainTextEdit>(4024);
            cuerpo->setFocus();
            // Tab on the body must move focus to the next control instead of being typed into the
            // text.
            QTest::keyClick(cuerpo, Qt::Key_Tab);
            QVERIFY(!cuerpo->hasFocus());
            QVERIFY(Pantallazo(QStringLiteral("40b-email-tab"), d.Window()));
        });
        // Opens the form for an attachment path with the preview window as parent; the queued
        // "email" script runs when the form's dialog appears.
        reports::FormularioEmail(QStringLiteral("/home/farmacia/quorvane/TRANSACCIONES PENDIENTES_151226.docx"),
                                 preview.oWnd);
    }

    // The preview with its bar's icons in full contrast.
    void preview()
    {
        reports::TPreview preview(PaginasPendientes(60), BibliotecaPreview());
        preview.oWnd->showMaximized();
        preview.PaintMeta();
        QVERIFY(Pantallazo(QStringLiteral("39-preview"), preview.oWnd));
    }

    // The report engine's own message when the preview library is missing, through the real desk.
    void motorSinBiblioteca()
    {
        if (kit::DefaultPrinterName().isEmpty())
            QSKIP("no printer: the engine stops before it looks for the library");
        // The main window's resources are loaded so the box is captured with the program's look.
        kit::ResourceLibrary recursos(QStringLiteral(QV_BINARY_DIR "/quorvane.rcc")); // the main window's look
        QVERIFY2(recursos.Load(), qPrintable(recursos.ErrorText()));
        std::unique_ptr<shell::MainWindow> ventana;
        {
            // The desk is scoped to building the main window only. The report below then runs with
            // no scripted desk, so its box is a real modal one.
            kit::ScriptedDesk desk; // the main window's own boxes are not the subject here
            kit::DeskScope scope(desk);
            ventana = VentanaPrincipal();
        }
        bool tomada = false;
        // Runs once the modal box's loop spins: it waits for the active QMessageBox, captures it
        // and accepts it so RunReportPreview can return.
        QTimer::singleShot(0, [&] {
            QMessageBox* caja = nullptr;
            QTRY_VERIFY((caja = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) != nullptr);
            tomada = Pantallazo(QStringLiteral("41-motor-sin-biblioteca"), caja);
            caja->accept();
        });
        kit::Report informe({QStringLiteral("PRUEBA")}, {{"ARIAL", 7, false}}, 0);
        // The library path given here is one where the engine should report the library missing,
        // so its stop box comes up.
        kit::RunReportPreview(informe, QStringLiteral("PRUEBA"), ventana.get(), QStringLiteral("/opt/quorvane/Prev32.rcc"),
                              [](std::unique_ptr<kit::PrinterDevice>) {});
        QVERIFY(tomada);
    }
};

QV_PANTALLAZOS_MAIN(PantallazosTest)

#include "tst_pantallazos.moc"
