// Screenshot of the e-mail form over the print preview, at 1024 x 768 under a window manager
// (scripts/screenshots.sh). Skipped without QV_SCREENSHOTS.
#include "support/Pantallazo.h"
#include "support/Informes.h"

#include "kit/Dialog.h"
#include "kit/EntryField.h"
#include "kit/ScriptedDesk.h"
#include "reports/FormularioEmail.h"
#include "reports/Preview.h"

#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QtTest>

using namespace prueba;

class PantallazosTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (CarpetaDePantallazos().isEmpty())
            QSKIP("set QV_SCREENSHOTS to a folder and run on a display (scripts/screenshots.sh)");
    }

    void email()
    {
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        reports::TPreview preview(PaginasPendientes(60), BibliotecaPreview());
        preview.oWnd->showMaximized();
        preview.PaintMeta();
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
        });
        reports::FormularioEmail(QStringLiteral("/home/farmacia/quorvane/TRANSACCIONES PENDIENTES_151226.docx"),
                                 preview.oWnd);
    }
};

int main(int argc, char** argv)
{
    PlataformaDePrueba();
    QApplication app(argc, argv);
    PantallazosTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pantallazos.moc"
