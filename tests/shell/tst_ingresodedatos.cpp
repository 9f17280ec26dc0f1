/*
 * Exercises IngresoDeDatos, which asks for the key in the claveacceso dialog and, once it is
 * accepted, shows the datos screen with the stored GLN, user, password, CUIT and two agent-type
 * radios. Saving writes the five settings back to the settings file, the password in protected
 * form; a wrong key shows a stop box, leaves the file untouched and clears App().lClaveOk. Before
 * the key is checked, the first own row of GLNS is aligned with the stored GLN, unless that row is
 * locked or the table is held exclusively elsewhere; a missing table throws TableError. Each case
 * scripts its dialogs on a ScriptedDesk in the order the screen opens them.
 */
#include "RefsEntorno.h"

#include "common/VentanaActiva.h"
#include "kit/Desk.h"
#include "kit/Dialog.h"
#include "kit/EntryField.h"
#include "kit/ResourceLibrary.h"
#include "kit/ScriptedDesk.h"
#include "platform/ProfileFile.h"
#include "platform/Settings.h"
#include "platform/support/LegacyProtection.h"
#include "shell/Glns.h"
#include "shell/IngresoDeDatos.h"
#include "tables/Table.h"
#include "tables/TableError.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

using namespace shell;

namespace {

// Types a text into an entry field, replacing what it shows.
void Teclea(kit::EntryField* campo, const QString& texto)
{
    // Selecting all and deleting first makes the typed text replace the field's contents instead
    // of being inserted into them.
    campo->setFocus();
    campo->selectAll();
    QTest::keyClick(campo, Qt::Key_Backspace);
    QTest::keyClicks(campo, texto);
}

void ClaveYAcepta(kit::ScriptedDesk& desk, const QString& clave)
{
    // The key is captured by value because the script runs later, when IngresoDeDatos opens the
    // dialog, after this function has returned; button 4004 accepts it.
    desk.QueueDialog("claveacceso", [clave](kit::Dialog& d) {
        QTest::keyClicks(d.Field(4003), clave);
        d.Button(4004)->click();
    });
}

QString GlnPropio(const RefsEntorno& entorno)
{
    auto t = tables::Table::Open(entorno.Tabla("GLNS"), tables::OpenMode::Shared);
    return LeeGlns(*t).at(1).gln;
}

// Returns the setting names of an ini text in file order, taking what precedes the first '=' on
// each line; section headers have no '=' and are skipped, so [User]\r\nTipo=0\r\n gives just Tipo.
QStringList Claves(const QByteArray& ini)
{
    QStringList claves;
    for (const QByteArray& linea : ini.split('\n'))
        if (linea.contains('='))
            claves << QString::fromLatin1(linea.left(linea.indexOf('=')));
    return claves;
}

} // namespace

class TestIngresoDeDatos : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        library_ = std::make_unique<kit::ResourceLibrary>(QStringLiteral(QV_BINARY_DIR "/quorvane.rcc"));
        QVERIFY2(library_->Load(), qPrintable(library_->ErrorText()));
    }

    void nothingStoredYet()
    {
        RefsEntorno entorno;
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        // With no settings file written, the key dialog is answered with an empty key.
        ClaveYAcepta(desk, QString());
        QStringList mostrado;
        bool radio1 = true, radio2 = true, dibujo = false;
        desk.QueueDialog("datos", [&](kit::Dialog& d) {
            dibujo = !d.Label(4012)->pixmap().isNull();
            for (int id : {4001, 4002, 4003, 4004})
                mostrado << d.Field(id)->text();
            radio1 = d.Button(4014)->isChecked();
            radio2 = d.Button(4015)->isChecked();
            d.Button(4005)->click();
        });
        // The call returns false here even though the save button is pressed and the settings are
        // written.
        QVERIFY(!IngresoDeDatos());
        QVERIFY(!desk.PendingScripts());
        QVERIFY(desk.Boxes().isEmpty());
        for (const QString& texto : mostrado)
            QCOMPARE(texto.trimmed(), QString());
        // Neither radio is checked when no Tipo is stored, and Tipo is then saved as 0.
        QVERIFY(!radio1);
        QVERIFY(!radio2);
        QVERIFY(dibujo); // the "sistema" bitmap
        QCOMPARE(platform::LeeIni("User", "Tipo", entorno.Ini()), QStringLiteral("0"));
        // The five settings, written in this order.
        QCOMPARE(Claves(entorno.LeeArchivoIni()), QStringList({"Tipo", "gln", "usuario", "password", "cuit"}));
        // The own row keeps its GLN when nothing is stored.
        QCOMPARE(GlnPropio(entorno), QStringLiteral("7790000000017"));
    }

    void valuesLongerThanTheirFields()
    {
        RefsEntorno entorno;
        // Every stored value is longer than its field: the 15-character GLN, the 20-character user
        // and password, and the 13-character CUIT.
        entorno.EscribeIni("[User]\r\nTipo=1\r\ngln=779000000001799\r\nUsuario=USUARIOMUYLARGO12345\r\n"
                           "Password=ABCDEFGHIJKLMNOPQRST\r\ncuit=3071234567199\r\n");
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        // The key must match the password as cut to its field, the first 15 of its 20 characters.
        ClaveYAcepta(desk, "ABCDEFGHIJKLMNO");
        QStringList mostrado;
        bool radio1 = false;
        desk.QueueDialog("datos", [&](kit::Dialog& d) {
            for (int id : {4001, 4002, 4003, 4004})
                mostrado << d.Field(id)->text();
            radio1 = d.Button(4014)->isChecked();
            d.Button(4005)->click();
        });
        QVERIFY(IngresoDeDatos());
        QVERIFY(desk.Boxes().isEmpty());
        // Each value is cut to its field width, e.g. the GLN to 13 digits and the CUIT to 11, and
        // saving writes the cut values back.
        QCOMPARE(mostrado, QStringList({"7790000000017", "USUARIOMUYLARGO", "ABCDEFGHIJKLMNO", "30712345671"}));
        QVERIFY(radio1);
        QCOMPARE(platform::LeeIni("User", "gln", entorno.Ini()), QStringLiteral("7790000000017"));
        QCOMPARE(platform::LeeIni("User", "Usuario", entorno.Ini()), QStringLiteral("USUARIOMUYLARGO"));
        QCOMPARE(platform::LeeIni("User", "Password", entorno.Ini()), QStringLiteral("ABCDEFGHIJKLMNO"));
        QCOMPARE(platform::LeeIni("User", "cuit", entorno.Ini()), QStringLiteral("30712345671"));
        QCOMPARE(platform::LeeIni("User", "Tipo", entorno.Ini()), QStringLiteral("1"));
    }

    // Enter walks through the fields and radios to the buttons, and presses the focused button:
    // the key is accepted and the data saved from the keyboard alone.
    void enterWalksToTheButtonsAndPressesThem()
    {
        RefsEntorno entorno;
        entorno.EscribeIni("[User]\r\nTipo=2\r\ngln=7790000000017\r\nUsuario=farmacia\r\nPassword=secreta\r\n");
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        const auto enter = [] {
            QWidget* focused = QApplication::focusWidget();
            QVERIFY(focused);
            QTest::keyClick(focused, Qt::Key_Return);
        };
        QStringList recorrido;
        desk.QueueDialog("claveacceso", [&](kit::Dialog& d) {
            // The dialog is made the active window so key clicks reach the focused widget.
            QApplication::setActiveWindow(d.Window());
            QVERIFY(prueba::VentanaActiva(d.Window()));
            d.Field(4003)->setFocus();
            QTest::keyClicks(d.Field(4003), "secreta");
            // Enter in the key field moves focus to button 4004, the first recorded name; the
            // second Enter presses it.
            enter();
            recorrido << QApplication::focusWidget()->objectName();
            enter(); // "Aceptar"
        });
        desk.QueueDialog("datos", [&](kit::Dialog& d) {
            QApplication::setActiveWindow(d.Window());
            QVERIFY(prueba::VentanaActiva(d.Window()));
            // Starting on the second radio, five Enters visit fields 4001 to 4004 and then button
            // 4005.
            d.Button(4015)->setFocus();
            for (int paso = 0; paso < 5; ++paso) {
                enter();
                recorrido << QApplication::focusWidget()->objectName();
            }
            Teclea(d.Field(4004), "30712345671");
            enter(); // from the last field to "Grabar"
            enter(); // "Grabar"
        });
        QVERIFY(IngresoDeDatos());
        QCOMPARE(recorrido, QStringList({"4004", "4001", "4002", "4003", "4004", "4005"}));
        QCOMPARE(platform::LeeIni("User", "cuit", entorno.Ini()), QStringLiteral("30712345671"));
        // Two clicks: one for each button pressed by Enter.
        QCOMPARE(desk.Clicks(), 2);
    }

    void wrongKeyEndsTheScreen()
    {
        RefsEntorno entorno;
        const QByteArray ini = "[User]\r\nUsuario=farmacia\r\nPassword=secreta\r\n";
        entorno.EscribeIni(ini);
        // Another word, a different case, a leading space and a prefix are each refused: the
        // comparison is exact.
        for (const char* clave : {"otra", "Secreta", " secreta", "secret"}) {
            // A fresh desk per key keeps each round's recorded boxes and events separate.
            kit::ScriptedDesk desk;
            kit::DeskScope scope(desk);
            ClaveYAcepta(desk, clave);
            QVERIFY(!IngresoDeDatos());
            QCOMPARE(desk.Boxes().size(), 1);
            QCOMPARE(desk.Boxes()[0].kind, kit::BoxKind::Stop);
            QCOMPARE(desk.Boxes()[0].text, QStringLiteral("CLAVE EQUIVOCADA..."));
            QCOMPARE(desk.Boxes()[0].title, QStringLiteral("ERROR"));
            QCOMPARE(desk.Events(), (QStringList{"dialog:claveacceso", "click", "box:ERROR"}));
            QCOMPARE(desk.Dialogs().size(), 1);
            QVERIFY(!App().lClaveOk);
            // The settings file is byte for byte what was written before the call.
            QCOMPARE(entorno.LeeArchivoIni(), ini);
        }
    }

    void escAfterAnEarlierSuccess()
    {
        RefsEntorno entorno;
        entorno.EscribeIni("[User]\r\nUsuario=farmacia\r\nPassword=secreta\r\n");
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        ClaveYAcepta(desk, "secreta");
        // Button 4006 leaves the datos screen without saving; the call still returns true because
        // the key was accepted.
        desk.QueueDialog("datos", [](kit::Dialog& d) { d.Button(4006)->click(); });
        QVERIFY(IngresoDeDatos());
        QVERIFY(App().lClaveOk);

        desk.QueueDialog("claveacceso", [](kit::Dialog& d) {
            QTest::keyClicks(d.Field(4003), "secreta");
            QTest::keyClick(d.Field(4003), Qt::Key_Escape);
        });
        // Escape on a later key dialog returns false and clears the flag set by the earlier
        // success.
        QVERIFY(!IngresoDeDatos());
        QVERIFY(!App().lClaveOk);
        // The same desk records both calls, hence three dialogs.
        QCOMPARE(desk.Dialogs().size(), 3); // claveacceso, datos, claveacceso
        QVERIFY(desk.Boxes().isEmpty());
    }

    void cancelAfterTheOwnRowWasAligned()
    {
        RefsEntorno entorno;
        const QByteArray ini = "[User]\r\ngln=7790000000099\r\nUsuario=farmacia\r\nPassword=secreta\r\n";
        entorno.EscribeIni(ini);
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        ClaveYAcepta(desk, "secreta");
        desk.QueueDialog("datos", [](kit::Dialog& d) {
            // A field is edited and then cancelled: the file stays as it was, yet the own row
            // already carries the stored GLN, so the alignment happens before the datos screen
            // rather than on saving.
            Teclea(d.Field(4002), "otro");
            d.Button(4006)->click();
        });
        QVERIFY(IngresoDeDatos());
        QCOMPARE(desk.Events(), (QStringList{"dialog:claveacceso", "click", "dialog:datos", "click"}));
        QCOMPARE(entorno.LeeArchivoIni(), ini);
        QCOMPARE(GlnPropio(entorno), QStringLiteral("7790000000099"));
        // Only the first own row follows.
        auto t = tables::Table::Open(entorno.Tabla("GLNS"), tables::OpenMode::Shared);
        QCOMPARE(LeeGlns(*t).at(3).gln, QStringLiteral("7799999999999"));
    }

    void ownRowAlignedBeforeAWrongKey()
    {
        RefsEntorno entorno;
        entorno.EscribeIni("[User]\r\ngln=7790000000099\r\nPassword=secreta\r\n");
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        ClaveYAcepta(desk, "mal");
        // Alignment precedes the key check, so a wrong key does not undo it.
        QVERIFY(!IngresoDeDatos());
        QCOMPARE(GlnPropio(entorno), QStringLiteral("7790000000099"));
    }

    void refusedLockLeavesTheOwnRow()
    {
        RefsEntorno entorno;
        entorno.EscribeIni("[User]\r\ngln=7790000000099\r\nPassword=secreta\r\n");
        auto otra = tables::Table::Open(entorno.Tabla("GLNS"), tables::OpenMode::Shared);
        // Record 2 is the own row read at index 1; holding its lock makes the alignment pass it
        // over without an exception.
        otra->GoTo(2);
        QVERIFY(otra->Lock());
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        ClaveYAcepta(desk, "mal");
        QVERIFY(!IngresoDeDatos());
        // The lock is released before the row is read back, which still shows the fixture GLN.
        otra->UnlockAll();
        QCOMPARE(GlnPropio(entorno), QStringLiteral("7790000000017"));
    }

    void directoryInUseElsewhereIsPassedOver()
    {
        RefsEntorno entorno;
        entorno.EscribeIni("[User]\r\ngln=7790000000099\r\nPassword=secreta\r\n");
        {
            // An exclusive open by another handle keeps the alignment from running, but the key
            // dialog is still shown once.
            auto exclusiva = tables::Table::Open(entorno.Tabla("GLNS"), tables::OpenMode::Exclusive);
            kit::ScriptedDesk desk;
            kit::DeskScope scope(desk);
            ClaveYAcepta(desk, "mal");
            QVERIFY(!IngresoDeDatos());
            QCOMPARE(desk.Dialogs().size(), 1);
        }
        QCOMPARE(GlnPropio(entorno), QStringLiteral("7790000000017"));
    }

    void missingDirectoryIsAnError()
    {
        RefsEntorno entorno;
        // GLNS.DBF is deleted, so the table cannot be opened at all.
        QVERIFY(QFile::remove(entorno.Tabla("GLNS.DBF")));
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        bool error = false;
        try {
            IngresoDeDatos();
        } catch (const tables::TableError& e) {
            error = e.kind() == tables::TableError::Kind::NotFound;
        }
        QVERIFY(error);
        // The exception is thrown before any dialog is shown.
        QVERIFY(desk.Dialogs().isEmpty());
    }

    void savedPasswordIsProtectedAndReadByBothPrograms()
    {
        RefsEntorno entorno;
        entorno.EscribeIni("[User]\r\nTipo=1\r\ngln=7790000000017\r\nUsuario=farmacia\r\nPassword=vieja\r\n");
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        ClaveYAcepta(desk, "vieja");
        desk.QueueDialog("datos", [](kit::Dialog& d) {
            // The second radio makes Tipo 2, and a short GLN of six digits is accepted and saved
            // as typed.
            d.Button(4015)->click();
            Teclea(d.Field(4001), "779123");
            Teclea(d.Field(4003), "nueva123");
            d.Button(4005)->click();
        });
        QVERIFY(IngresoDeDatos());
        const QByteArray archivo = entorno.LeeArchivoIni();
        // The password is written with an enc: prefix, under either key casing, and neither the
        // old nor the new plain text appears anywhere in the file.
        QVERIFY2(archivo.contains("password=enc:") || archivo.contains("Password=enc:"), archivo.constData());
        QVERIFY(!archivo.contains("nueva123"));
        QVERIFY(!archivo.contains("vieja"));
        QCOMPARE(platform::LeeIni("User", "Tipo", entorno.Ini()), QStringLiteral("2"));
        QCOMPARE(platform::LeeIni("User", "gln", entorno.Ini()), QStringLiteral("779123"));

        // quorvane reads through its application object, bristane through its own fixed path.
        QCOMPARE(shell::LeeIni("User", "Password"), QStringLiteral("nueva123"));
        // The fixed path from BristaneIniPath must resolve to the same settings file the screen
        // wrote.
        const QString bristane = platform::BristaneIniPath(entorno.Unidades());
        QCOMPARE(bristane, entorno.Ini());
        QCOMPARE(platform::LeeIni("User", "Password", bristane), QStringLiteral("nueva123"));
        QCOMPARE(platform::LeeIni("User", "Usuario", bristane), QStringLiteral("farmacia"));

        // The new password is the key of the next opening.
        ClaveYAcepta(desk, "nueva123");
        desk.QueueDialog("datos", [](kit::Dialog& d) { d.Button(4006)->click(); });
        QVERIFY(IngresoDeDatos());
        QVERIFY(desk.Boxes().isEmpty());
    }

    void passwordProtectedTheOldWayIsRewrittenOnSave()
    {
        RefsEntorno entorno;
        QTemporaryDir secretos;
        // A 32-byte secret file is named through the environment variable that the protected form
        // depends on.
        const QString secreto = secretos.filePath("machine.secret");
        QFile f(secreto);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(QByteArray(32, 's')) == 32);
        f.close();
        qputenv("QUORVANE_SECRET", secreto.toLocal8Bit());
        // legacy::Stored turns the old password into its older protected form.
        const QByteArray vieja = legacy::Stored("refs-test-machine", "vieja").toLatin1();
        entorno.EscribeIni("[User]\r\nTipo=1\r\ngln=7790000000017\r\nUsuario=farmacia\r\nPassword=" + vieja + "\r\n");
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        ClaveYAcepta(desk, "vieja");
        desk.QueueDialog("datos", [](kit::Dialog& d) { d.Button(4005)->click(); });
        QVERIFY(IngresoDeDatos());
        QVERIFY(desk.Boxes().isEmpty());

        // GetProfileString returns the raw stored text without unprotecting it.
        const QString guardada = platform::GetProfileString(entorno.Ini(), "User", "Password", "", 1023);
        QVERIFY(guardada.startsWith("enc:"));
        QVERIFY(guardada.toLatin1() != vieja);
        QCOMPARE(platform::LeeIni("User", "Password", entorno.Ini()), QStringLiteral("vieja"));
        // Now only the secret opens it.
        qputenv("QUORVANE_SECRET", secretos.filePath("otro.secret").toLocal8Bit());
        // With the variable naming another secret file that does not exist, the stored password no
        // longer reads back and LeeIni returns an empty string.
        QCOMPARE(platform::LeeIni("User", "Password", entorno.Ini()), QString());
        // The variable is removed so later cases do not read with this secret.
        qunsetenv("QUORVANE_SECRET");
    }

private:
    std::unique_ptr<kit::ResourceLibrary> library_;
};

int main(int argc, char** argv)
{
    // The offscreen platform lets the dialogs run with no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestIngresoDeDatos test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ingresodedatos.moc"
