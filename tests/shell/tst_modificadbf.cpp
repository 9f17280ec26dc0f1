/*
 * Runs ModificaDbf against the reference tables that RefsEntorno sets up, with a ScriptedDesk
 * installed through DeskScope in place of real dialogs and boxes. Each test queues a script for
 * the "BASES" dialog and answers for its Yes/No boxes, then calls ModificaDbf with a table
 * selector. Afterwards it checks what the script read from the grid (control 4001) and what
 * reached the file through a second shared handle opened with Abre. The lock tests depend on that
 * second handle: a record lock held on it makes the screen's own lock fail, and a failed Lock on
 * it shows the screen still holds the record. Queued answers are used in the order the boxes
 * appear.
 */
#include "RefsEntorno.h"

#include "kit/Desk.h"
#include "kit/Dialog.h"
#include "kit/ListControl.h"
#include "kit/ListModel.h"
#include "kit/ResourceLibrary.h"
#include "kit/ScriptedDesk.h"
#include "shell/ModificaDbf.h"
#include "tables/Table.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace shell;

namespace {

kit::ListControl* Grilla(kit::Dialog& d)
{
    // qobject_cast yields null when control 4001 is missing or is not a ListControl, so callers
    // that QVERIFY the result fail cleanly instead of crashing.
    return qobject_cast<kit::ListControl*>(d.Control(4001));
}

// Cell texts are trimmed, so padded field values compare equal to the bare literals in the
// expectations.
QStringList Columna(kit::ListControl* grilla, int columna)
{
    QStringList textos;
    for (int fila = 0; fila < grilla->rowCount(); ++fila)
        textos << grilla->cellText(fila, columna).trimmed();
    return textos;
}

std::unique_ptr<tables::Table> Abre(const RefsEntorno& entorno, const char* tabla)
{
    // Shared mode lets the test keep this handle open next to the screen's own, which the lock
    // tests need.
    return tables::Table::Open(entorno.Tabla(tabla), tables::OpenMode::Shared);
}

} // namespace

// Every test builds its own RefsEntorno, so edits and deletions made by one test are not seen by
// the next.
class TestModificaDbf : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The library is kept in a member so its resources stay loaded for the whole run; a failed
        // Load stops the run and shows ErrorText.
        library_ = std::make_unique<kit::ResourceLibrary>(QStringLiteral(QV_BINARY_DIR "/quorvane.rcc"));
        QVERIFY2(library_->Load(), qPrintable(library_->ErrorText()));
    }

    void glnDirectoryGrid()
    {
        RefsEntorno entorno;
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        QString titulo;
        QStringList glns;
        bool editable = false;
        desk.QueueDialog("BASES", [&](kit::Dialog& d) {
            titulo = d.Label(4002)->text();
            kit::ListControl* g = Grilla(d);
            QVERIFY(g);
            // Column 2 must be editable and carry the "@!" picture; both conditions are folded
            // into one flag so they are checked after the dialog closes.
            editable = g->model()->column(2).editable && g->model()->column(2).picture == "@!";
            // The expected order follows the rows as they sit in the file; none of the four GLNs
            // is sorted into place.
            glns = Columna(g, 0);
            d.Button(4015)->click();
        });
        QVERIFY(ModificaDbf(kBaseGlns));
        QCOMPARE(titulo, QStringLiteral("BASE DE DATOS DE GLN'S DE ORIGEN"));
        QVERIFY(editable);
        QCOMPARE(glns, QStringList({"7791000000014", "7790000000017", "7792000000011", "7799999999999"}));
        // Only button 4015 is clicked, so exactly one entry is expected in the desk's click count.
        QCOMPARE(desk.Clicks(), 1);
    }

    void eventGridByAgentType_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QStringList>("codigos");
        // The blank string is a real row whose code is empty, and it counts as one of the twelve.
        const QStringList todos = {"000", "100", "", "111", "350", "351", "400", "450", "451", "865", "12", "116"};
        // Type 1 shows 7 of the 12 rows: "000", the blank code, "351", "400" and "450" are left
        // out. Type 2 and type 0 show all of them in file order.
        QTest::newRow("tipo 1") << 1 << QStringList({"100", "111", "350", "451", "865", "12", "116"});
        QTest::newRow("tipo 2") << 2 << todos;
        QTest::newRow("sin tipo") << 0 << todos;
    }

    void eventGridByAgentType()
    {
        QFETCH(int, tipo);
        QFETCH(QStringList, codigos);
        RefsEntorno entorno;
        // The agent type is set on the shared application state before the screen opens, because
        // the grid is filtered as it is filled.
        App().nTipoAgente = tipo;
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        QString titulo;
        QStringList mostrados;
        desk.QueueDialog("BASES", [&](kit::Dialog& d) {
            titulo = d.Label(4002)->text();
            mostrados = Columna(Grilla(d), 0);
        });
        QVERIFY(ModificaDbf(kBaseEventos));
        QCOMPARE(titulo, QStringLiteral("BASE DE DATOS DE EVENTOS DE TRAZABILIDAD"));
        QCOMPARE(mostrados, codigos);
    }

    void opensAtTheMainWindowOffset()
    {
        RefsEntorno entorno;
        QWidget principal;
        // The window is shown so that it has a frame geometry; the dialog's position is then
        // worked out from it.
        principal.setGeometry(140, 90, 753, 641);
        principal.show();
        App().oWnd = &principal;
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        desk.QueueDialog("BASES", [](kit::Dialog&) {});
        QVERIFY(ModificaDbf(kBaseGlns));
        QCOMPARE(desk.Dialogs().size(), 1);
        // Two checks on the same value: it must match the helper kit::Dialog::OffsetFrom and also
        // the fixed offset of 57 by 50 pixels from the frame's top-left corner.
        QCOMPARE(desk.Dialogs()[0].position, kit::Dialog::OffsetFrom(&principal));
        QCOMPARE(desk.Dialogs()[0].position, principal.frameGeometry().topLeft() + QPoint(57, 50));
    }

    void otherArgumentShowsNothing()
    {
        RefsEntorno entorno;
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        // Selectors other than the two known tables still return true; the empty dialog list below
        // shows that no screen was opened.
        QVERIFY(ModificaDbf(3));
        QVERIFY(ModificaDbf(0));
        QVERIFY(desk.Dialogs().isEmpty());
    }

    void deleteByButtonAndKey()
    {
        RefsEntorno entorno;
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        desk.QueueAnswer(kit::kAnswerNo);  // button, No
        desk.QueueAnswer(kit::kAnswerYes); // button, Yes on row 2
        desk.QueueAnswer(kit::kAnswerYes); // Del key on the last row
        QStringList despuesNo, despuesSi, final;
        int actualSi = -1, actualFinal = -1, clicsAntes = 0, clicsDespues = 0;
        bool foco = false;
        desk.QueueDialog("BASES", [&](kit::Dialog& d) {
            kit::ListControl* g = Grilla(d);
            // Row 1 is the second row, "7790000000017", which holds record 2.
            g->setCurrent(1, 0);
            d.Button(4003)->click();
            despuesNo = Columna(g, 0);
            // Focus is moved to another button before the second delete so the test can check that
            // the grid gets focus back afterwards.
            d.Button(4015)->setFocus();
            d.Button(4003)->click();
            despuesSi = Columna(g, 0);
            actualSi = g->currentRow();
            // Read right after the confirmed delete: the grid should hold focus again.
            foco = d.Window()->focusWidget() == g;
            g->setFocus();
            // goBottom makes the last visible row current, so the Delete key removes
            // "7799999999999".
            g->goBottom();
            clicsAntes = desk.Clicks();
            QTest::keyClick(g, Qt::Key_Delete);
            clicsDespues = desk.Clicks();
            final = Columna(g, 0);
            actualFinal = g->currentRow();
            d.Button(4015)->click();
        });
        QVERIFY(ModificaDbf(kBaseGlns));
        // Three boxes are expected, one per delete request, the refused one included; each answer
        // was used in queue order.
        QCOMPARE(desk.Boxes().size(), 3);
        for (const kit::Box& box : desk.Boxes()) {
            QCOMPARE(box.text, QStringLiteral("Borra este registro ?"));
            QCOMPARE(box.title, QStringLiteral("Por favor responda..."));
            QCOMPARE(box.kind, kit::BoxKind::YesNo);
        }
        QCOMPARE(despuesNo.size(), 4);
        QCOMPARE(despuesSi, QStringList({"7791000000014", "7792000000011", "7799999999999"}));
        QCOMPARE(actualSi, 1); // the next row
        QCOMPARE(final, QStringList({"7791000000014", "7792000000011"}));
        QCOMPARE(actualFinal, 1); // the last one when none follows
        QCOMPARE(clicsDespues, clicsAntes); // the key plays nothing
        QVERIFY(foco);
        // Rows stay in the file, marked deleted.
        auto t = tables::Table::Open(entorno.Tabla("GLNS"), tables::OpenMode::Shared);
        QCOMPARE(t->RecCount(), 4u);
        // Deleted records are hidden by default; showing them is what lets GoTo(2) reach the row
        // the grid removed.
        t->SetHideDeleted(false);
        // Record 2 is the one that was on row 1 when the confirmed delete ran.
        t->GoTo(2);
        QVERIFY(t->Deleted());
    }

    void deleteWithRefusedLockLeavesTheRow()
    {
        RefsEntorno entorno;
        auto otra = Abre(entorno, "GLNS");
        // Record 1 is locked on the other handle, which is the record under grid row 0.
        otra->GoTo(1);
        QVERIFY(otra->Lock());
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        desk.QueueAnswer(kit::kAnswerYes);
        QStringList despues;
        desk.QueueDialog("BASES", [&](kit::Dialog& d) {
            kit::ListControl* g = Grilla(d);
            g->setCurrent(0, 0);
            d.Button(4003)->click();
            despues = Columna(g, 0);
        });
        QVERIFY(ModificaDbf(kBaseGlns));
        // The answer was Yes, yet all four rows remain because the screen could not take the lock.
        QCOMPARE(despues.size(), 4);
        // Only the confirmation box appears; a refused lock adds no message of its own.
        QCOMPARE(desk.Boxes().size(), 1);
        otra->GoTo(1);
        // Checked through the handle that still holds the lock; the record was never marked
        // deleted.
        QVERIFY(!otra->Deleted());
    }

    void insertByKeyAndButton()
    {
        RefsEntorno entorno;
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        // Order of use: the first Insert gets No, the second Insert gets Yes, and button 4004 gets
        // Yes.
        desk.QueueAnswer(kit::kAnswerNo);
        desk.QueueAnswer(kit::kAnswerYes);
        desk.QueueAnswer(kit::kAnswerYes);
        int filasNo = 0, filasSi = 0, actual = -1, clicsAntes = 0, clicsDespues = 0, filasFinal = 0;
        qint64 registro = 0;
        desk.QueueDialog("BASES", [&](kit::Dialog& d) {
            kit::ListControl* g = Grilla(d);
            g->setFocus();
            clicsAntes = desk.Clicks();
            // With the first answer No, the row count stays at 4.
            QTest::keyClick(g, Qt::Key_Insert);
            filasNo = g->rowCount();
            QTest::keyClick(g, Qt::Key_Insert);
            clicsDespues = desk.Clicks();
            filasSi = g->rowCount();
            actual = g->currentRow();
            // The new row becomes current: row index 4 (the fifth row) holding new record 5, one
            // past the four existing records.
            registro = g->currentRecord();
            // Button 4004 runs the same confirmation and append as the Insert key; only the button
            // adds an entry to the click count.
            d.Button(4004)->click();
            filasFinal = g->rowCount();
            d.Button(4015)->click();
        });
        QVERIFY(ModificaDbf(kBaseGlns));
        QCOMPARE(desk.Boxes().size(), 3);
        QCOMPARE(desk.Boxes()[0].text, QStringLiteral("Agrega un Nuevo Registro ?"));
        QCOMPARE(desk.Boxes()[0].title, QStringLiteral("Por favor responda..."));
        QCOMPARE(filasNo, 4);
        QCOMPARE(filasSi, 5);
        QCOMPARE(actual, 4);
        QCOMPARE(registro, 5);
        QCOMPARE(clicsDespues, clicsAntes);
        QCOMPARE(filasFinal, 6);
        auto t = Abre(entorno, "GLNS");
        QCOMPARE(t->RecCount(), 6u);
        // The record added by the key starts with a blank GLN field.
        t->GoTo(5);
        QCOMPARE(t->Text("GLN").trimmed(), QString());
    }

    void addedEventRowJudgedOnceLeftForAgentOne_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<int>("despues");
        // A blank code is hidden for type 1, so once the row is left the count drops back to 7.
        QTest::newRow("left blank") << QString() << 7;
        // A code the type 1 filter accepts keeps the row after it is left, so 8 rows remain.
        QTest::newRow("code in range") << "120" << 8;
        // "400" is one of the codes hidden for type 1, so leaving the row hides it again and the
        // count returns to 7.
        QTest::newRow("code hidden for type 1") << "400" << 7;
    }

    void addedEventRowJudgedOnceLeftForAgentOne()
    {
        QFETCH(QString, codigo);
        QFETCH(int, despues);
        RefsEntorno entorno;
        // Type 1 limits the grid to the 7 rows listed for it in eventGridByAgentType_data.
        App().nTipoAgente = 1;
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        desk.QueueAnswer(kit::kAnswerYes);
        int antes = 0, conNueva = 0, alFinal = 0;
        qint64 actual = 0;
        desk.QueueDialog("BASES", [&](kit::Dialog& d) {
            kit::ListControl* g = Grilla(d);
            antes = g->rowCount();
            d.Button(4004)->click();
            conNueva = g->rowCount();
            // The events table holds 12 records, so the appended one is record 13.
            actual = g->currentRecord();
            if (!codigo.isEmpty()) {
                // Column 0 holds the event code, so the typed text replaces the code of the new
                // row.
                g->setCurrent(g->currentRow(), 0);
                QVERIFY(g->openEditor());
                QTest::keyClicks(g->editor(), codigo);
                QVERIFY(g->commitEdit());
                QCOMPARE(g->rowCount(), conNueva); // still shown while current
            }
            // The filter is applied only when the row stops being current; moving to row 0 is what
            // triggers it.
            g->setCurrent(0, 0);
            alFinal = g->rowCount();
        });
        QVERIFY(ModificaDbf(kBaseEventos));
        QCOMPARE(antes, 7);
        QCOMPARE(conNueva, 8);
        QCOMPARE(actual, 13);
        QCOMPARE(alFinal, despues);
    }

    void editStoresUnderTheRowLock()
    {
        RefsEntorno entorno;
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        bool bloqueadaPorGrilla = false;
        QString mostrado;
        desk.QueueDialog("BASES", [&](kit::Dialog& d) {
            kit::ListControl* g = Grilla(d);
            g->setFocus();
            // Row 2 is record 3; column 1 is its NOMBRE field.
            g->setCurrent(2, 1);
            QVERIFY(g->openEditor());
            g->editor()->selectAll();
            // Lower-case input is typed on purpose; the stored and displayed value is expected in
            // upper case.
            QTest::keyClicks(g->editor(), "laboratorio nuevo");
            QVERIFY(g->commitEdit());
            mostrado = g->cellText(2, 1).trimmed();
            // The lock is tried while the dialog is still open, so a failure proves the grid kept
            // record 3 locked after the commit.
            auto otra = Abre(entorno, "GLNS");
            otra->GoTo(3);
            bloqueadaPorGrilla = !otra->Lock();
        });
        QVERIFY(ModificaDbf(kBaseGlns));
        QCOMPARE(mostrado, QStringLiteral("LABORATORIO NUEVO"));
        QVERIFY(bloqueadaPorGrilla);
        auto t = Abre(entorno, "GLNS");
        t->GoTo(3);
        QCOMPARE(t->Text("NOMBRE").trimmed(), QStringLiteral("LABORATORIO NUEVO"));
        // Reopening the table and locking record 3 succeeds only if the screen let go of the lock
        // when it closed.
        QVERIFY(t->Lock()); // released when the screen closed
    }

    void refusedLockDropsTheEdit()
    {
        RefsEntorno entorno;
        // Record 3 is locked on another handle before the screen opens, so the grid cannot lock it
        // for the edit.
        auto otra = Abre(entorno, "GLNS");
        otra->GoTo(3);
        QVERIFY(otra->Lock());
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        QString mostrado;
        desk.QueueDialog("BASES", [&](kit::Dialog& d) {
            kit::ListControl* g = Grilla(d);
            g->setFocus();
            g->setCurrent(2, 2);
            QVERIFY(g->openEditor());
            g->editor()->selectAll();
            QTest::keyClicks(g->editor(), "99999999999");
            // The result of commitEdit is not checked, since with the lock refused the edit is
            // dropped.
            g->commitEdit();
            mostrado = g->cellText(2, 2).trimmed();
        });
        QVERIFY(ModificaDbf(kBaseGlns));
        // No box at all: a refused lock while editing is silent, unlike the delete confirmation.
        QVERIFY(desk.Boxes().isEmpty());
        QCOMPARE(mostrado, QStringLiteral("30700000027"));
        otra->UnlockAll();
        otra->GoTo(3);
        // Compared without trimming, so the stored CUIT must be exactly these eleven characters
        // with no padding.
        QCOMPARE(otra->Text("CUIT"), QStringLiteral("30700000027"));
    }

    // Typing on a cell starts its edit; "@!" upper-cases letters and checks no digits; Esc drops the edit
    // and takes no lock.
    void typingEditsEscapeAbandons_data()
    {
        // Each row gives the grid column, the typed text, the key that ends the edit, the field to
        // read back, its expected stored text, and whether record 3 should still be locked while
        // the dialog is open.
        QTest::addColumn<int>("columna");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("tecla");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("guardado");
        QTest::addColumn<bool>("bloqueada");
        // The CUIT and GLN rows end with Return, which commits; their letters come back
        // upper-cased and the row stays locked.
        QTest::newRow("cuit with letters") << 2 << "abc-12" << int(Qt::Key_Return) << "CUIT" << "ABC-12" << true;
        QTest::newRow("gln with letters") << 0 << "x1" << int(Qt::Key_Return) << "GLN" << "X1" << true;
        QTest::newRow("esc") << 1 << "nada" << int(Qt::Key_Escape) << "NOMBRE" << "LABORATORIO ANDINO S.A." << false;
    }

    void typingEditsEscapeAbandons()
    {
        QFETCH(int, columna);
        QFETCH(QString, texto);
        QFETCH(int, tecla);
        QFETCH(QString, campo);
        QFETCH(QString, guardado);
        QFETCH(bool, bloqueada);
        RefsEntorno entorno;
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        bool editando = false, tomada = false;
        desk.QueueDialog("BASES", [&](kit::Dialog& d) {
            kit::ListControl* g = Grilla(d);
            g->setFocus();
            g->setCurrent(2, columna);
            QTest::keyClicks(g, texto.left(1)); // the first key opens the editor, the rest go to it
            editando = g->editor() != nullptr;
            if (editando) {
                QTest::keyClicks(g->editor(), texto.mid(1));
                QTest::keyClick(g->editor(), Qt::Key(tecla));
            }
            auto otra = Abre(entorno, "GLNS");
            otra->GoTo(3);
            // True when the screen still holds record 3's lock; for the Escape row it must be
            // false.
            tomada = !otra->Lock();
        });
        QVERIFY(ModificaDbf(kBaseGlns));
        QVERIFY(editando);
        QCOMPARE(tomada, bloqueada);
        auto t = Abre(entorno, "GLNS");
        t->GoTo(3);
        // toLatin1 turns the field name into the char pointer that Text takes.
        QCOMPARE(t->Text(campo.toLatin1().constData()).trimmed(), guardado);
    }

private:
    std::unique_ptr<kit::ResourceLibrary> library_;
};

int main(int argc, char** argv)
{
    // The offscreen platform is set before QApplication is built so the tests run without a
    // display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestModificaDbf test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_modificadbf.moc"
