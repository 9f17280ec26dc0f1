// Array mode of the list control: check cells, in-place editors, placeholder row, colours, busy.
#include "kit/Busy.h"
#include "kit/ListArrayModel.h"
#include "kit/ListControl.h"
#include "kit/ListLook.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QPushButton>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace kit;

namespace {

// Indexes both the columns of receptionColumns and the cells of each row, in that order; every
// test addresses cells through these values.
enum Column { Confirm, Alert, Id, Gtin, Name };

// Five columns: two check columns of width 58, then three text columns. Only Gtin gets an editor
// through withEdit, which is why Id and Name act as read-only cells in the tests below. The "\r\n"
// in the titles splits them into two lines, and headerData returns that break as "\n".
QList<ListColumn> receptionColumns()
{
    QList<ListColumn> cols(5);
    cols[Confirm] = ListColumn::check("Confirmar\r\nTransacc.", 58);
    cols[Alert] = ListColumn::check("Alertar\r\nTransacc.", 58);
    cols[Id] = ListColumn::text("Número", 70);
    cols[Gtin] = ListColumn::text("GTIN", 80).withEdit();
    cols[Name] = ListColumn::text("Descripción", 200);
    return cols;
}

// Builds a Row in column order Confirm, Alert, Id, Gtin, Name, so it compares directly against
// model->row().
ListArrayModel::Row row(bool confirm, bool alert, const QString& id, const QString& gtin, const QString& name)
{
    return {confirm, alert, id, gtin, name};
}

// Returns the cell's midpoint in viewport coordinates. Mouse clicks are sent to list->viewport(),
// so this point lands inside the cell.
QPoint centre(ListControl& list, int r, int c)
{
    return list.cellRect(r, c).center();
}

} // namespace

// Each slot runs against the window, list and model built by init and torn down by cleanup. Tests
// that need other columns build a local model and hand it to the same list.
class TestListArray : public QObject {
    Q_OBJECT

    ListArrayModel* model = nullptr;
    ListControl* list = nullptr;
    QWidget* window = nullptr;
    // A second focus target, used to take focus away from the list or its editor.
    QLineEdit* other = nullptr;

private slots:
    // Builds a fresh 700×300 window for each test: the list is 600×250 at the top, and a line edit
    // sits below it at y 260. The model is parented to the list, so deleting the window also
    // deletes the list, the line edit and the model. The third row has an Id of " ", which later
    // tests treat as a row without a transaction. The test waits until the window is exposed so
    // that grabs and clicks hit a painted widget. Focus goes to the list so key clicks reach it.
    void init()
    {
        window = new QWidget;
        window->resize(700, 300);
        list = new ListControl(window);
        list->setGeometry(0, 0, 600, 250);
        other = new QLineEdit(window);
        other->setGeometry(0, 260, 100, 20);
        model = new ListArrayModel(receptionColumns(), list);
        model->setRows({row(false, false, "111", "07795381410953", "ASPIRINA"),
                        row(true, false, "222", "07795381410954", "IBUPROFENO"),
                        row(false, true, " ", "07795381410955", "*NO ENCONTRADA")});
        list->setModel(model);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        list->setFocus();
    }
    void cleanup()
    {
        // Deleting the window also deletes every child: the list, the line edit and the model
        // parented to the list.
        delete window;
        window = nullptr;
    }

    // The tester watches the model's signals through every change below. An appended short row is
    // filled out: the missing bool stays false and the missing texts become " ". setBlankRow
    // leaves exactly one blank row, and clear leaves none, after which data on an invalid index is
    // an empty QVariant.
    void modelPassesTheTester()
    {
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model->appendRow({true});                      // short rows are completed
        // Row 3 is the appended one, since init loaded rows 0 to 2.
        QCOMPARE(model->row(3), row(true, false, " ", " ", " "));
        model->setCell(3, Name, "X");
        model->removeRowAt(0);
        model->setBlankRow();
        QVERIFY(model->holdsBlankRowOnly());
        QCOMPARE(model->row(0), row(false, false, " ", " ", " "));
        model->clear();
        QCOMPARE(model->rowCount(), 0);
        QCOMPARE(model->data(model->index(0, 0), Qt::DisplayRole), QVariant());
    }

    // The rows are kept packed: every kind of cell comes back as it went in, a change to one cell
    // leaves the others, and packed rows share a long text the model keeps once.
    void packedCellsKeepTheirValues()
    {
        // 29 characters of accented text followed by 300 'x', giving 329 characters in all, so
        // packing has to keep a long, non-ASCII text whole.
        const QString largo = QString::fromUtf8("DROGUERÍA DEL SUR S.A. & CÍA ") + QString(300, QLatin1Char('x'));
        // Covers both bools, a single space, a null QString (kept distinct from " "), non-ASCII
        // text, the long text, an int and a date. Each value goes into Id and Name while Gtin and
        // Alert must come back untouched.
        const QList<QVariant> valores = {true, false, QStringLiteral(" "), QString(), QString::fromUtf8("Ñandú €"),
                                         largo, 42, QDate(2026, 12, 15)};
        for (const QVariant& v : valores) {
            model->setRows({{false, true, v, QStringLiteral("07795381410953"), v}});
            QCOMPARE(model->cell(0, Id), v);
            QCOMPARE(model->cell(0, Name), v);
            QCOMPARE(model->cell(0, Gtin), QVariant(QStringLiteral("07795381410953")));
            QCOMPARE(model->cell(0, Alert), QVariant(true));
        }
        // The loop ended on the date, so row 0 holds dates in Id and Name; setting Gtin alone must
        // leave them as they are.
        model->setCell(0, Gtin, QStringLiteral("X"));
        QCOMPARE(model->row(0), (ListArrayModel::Row{false, true, QDate(2026, 12, 15), QStringLiteral("X"),
                                                     QDate(2026, 12, 15)}));

        // Counts rowsInserted so the test can show that a batch of packed rows arrives with a
        // single insertion.
        QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
        // The long text is stored once in the model; the returned handle is what addShared puts
        // into each packed row.
        const int compartido = model->share(largo.toStdString());
        QList<PackedRow> filas;
        for (int i = 0; i < 3; ++i) {
            // Row i gets Confirm ticked only when i is 1, Alert unticked, Id as the text of i, and
            // the shared text in Gtin.
            PackedRow fila;
            fila.addBool(i == 1);
            fila.addBool(false);
            fila.addText(std::to_string(i));
            fila.addShared(compartido); // the rest of the row: blank cells
            filas.append(fila);
        }
        // cellOf reads a packed row that the model does not hold yet, resolving the shared handle
        // to the full text.
        QCOMPARE(model->cellOf(filas.at(2), Gtin), QVariant(largo));
        model->appendPacked(filas);
        // One insertion signal for all three rows; the one row from the loop plus three gives 4.
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(model->rowCount(), 4);
        // Model row 2 is filas[1]: i is 1, so Confirm is ticked and Id is "1".
        QCOMPARE(model->row(2), row(true, false, "1", largo, " "));
        // Model row 3 is filas[2]; its displayed Gtin is the whole 329-character text.
        QCOMPARE(model->data(model->index(3, Gtin), Qt::DisplayRole).toString(), largo);
        // setPacked replaces all the rows, so only filas[0] remains, as row 0.
        model->setPacked({filas.at(0)});
        QCOMPARE(model->row(0), row(false, false, "0", largo, " "));
        model->setBlankRow();
        QVERIFY(model->holdsBlankRowOnly());
    }

    // Accessibility tools see the list as Qt's item views show themselves: a table of column
    // headers and cells with their texts, places and the current cell.
    void accessibleAsATable()
    {
        // The list reports itself as a table, as QTableView does.
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(list);
        QVERIFY(table);
        QCOMPARE(table->role(), QAccessible::Table);
        QAccessibleTableInterface* cells = table->tableInterface();
        QVERIFY(cells);
        QCOMPARE(cells->rowCount(), 3);
        QCOMPARE(cells->columnCount(), 5);
        // Five header children come first, then 3 rows × 5 cells, for 20 children in row-major
        // order. Cell (r, c) is child (r + 1) * 5 + c.
        QCOMPARE(table->childCount(), 4 * 5);
        QCOMPARE(cells->columnDescription(Name), QStringLiteral("Descripción"));

        // Children 0 to 4 are the column headers, so child(Gtin) is the GTIN header.
        QAccessibleInterface* header = table->child(Gtin);
        QCOMPARE(header->role(), QAccessible::ColumnHeader);
        QCOMPARE(header->text(QAccessible::Name), QStringLiteral("GTIN"));
        QCOMPARE(header->parent(), table);

        QAccessibleInterface* cell = cells->cellAt(1, Name);
        QVERIFY(cell);
        QCOMPARE(cell->role(), QAccessible::Cell);
        QCOMPARE(cell->text(QAccessible::Name), QStringLiteral("IBUPROFENO"));
        QCOMPARE(cell->parent(), table);
        // Cell (1, Name) is child (1 + 1) * 5 + 4 = 14.
        QCOMPARE(table->indexOfChild(cell), (1 + 1) * 5 + Name);
        QCOMPARE(table->child((1 + 1) * 5 + Name), cell);
        QAccessibleTableCellInterface* place = cell->tableCellInterface();
        QVERIFY(place);
        QCOMPARE(place->rowIndex(), 1);
        QCOMPARE(place->columnIndex(), int(Name));
        QCOMPARE(place->columnHeaderCells(), QList<QAccessibleInterface*>{table->child(Name)});
        // Accessible rects are in screen coordinates: the cell's viewport rect is moved by
        // mapToGlobal, and its size is unchanged.
        QCOMPARE(cell->rect(), QRect(list->viewport()->mapToGlobal(list->cellRect(1, Name).topLeft()),
                                     list->cellRect(1, Name).size()));
        QCOMPARE(table->childAt(cell->rect().center().x(), cell->rect().center().y()), cell);

        // Accessible selection follows the current cell: once (1, Name) is current, it is the only
        // selected cell and row 1 is the only selected row.
        QVERIFY(!place->isSelected());
        list->setCurrent(1, Name);
        QVERIFY(place->isSelected());
        QVERIFY(cell->state().selected);
        QCOMPARE(cells->selectedCells(), QList<QAccessibleInterface*>{cell});
        QCOMPARE(cells->selectedRows(), QList<int>{1});

        model->setCell(1, Name, "PARACETAMOL"); // texts are read as drawn, when asked
        QCOMPARE(cell->text(QAccessible::Name), QStringLiteral("PARACETAMOL"));
        // Only rows 0 to 2 exist, so row 3 has no cell.
        QVERIFY(cells->cellAt(3, Name) == nullptr);
        // A check cell's accessible name is whatever text the list draws for it.
        QCOMPARE(cells->cellAt(2, Alert)->text(QAccessible::Name), list->cellText(2, Alert));
    }

    // Bools are read through CheckStateRole. Only the check columns are user-checkable and only
    // Gtin is editable. The header text has the "\r" of "\r\n" dropped.
    void checkStateAndFlags()
    {
        QCOMPARE(model->data(model->index(1, Confirm), Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(model->data(model->index(0, Confirm), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QVERIFY(model->flags(model->index(0, Confirm)) & Qt::ItemIsUserCheckable);
        QVERIFY(model->flags(model->index(0, Gtin)) & Qt::ItemIsEditable);
        QVERIFY(!(model->flags(model->index(0, Name)) & Qt::ItemIsEditable));
        QCOMPARE(model->headerData(Confirm, Qt::Horizontal, Qt::DisplayRole).toString(), QString("Confirmar\nTransacc."));
    }

    // Each case sets a current cell, presses Space once and gives the value expected afterwards.
    // Row 2's Alert starts ticked, so it goes false, and its blank Id does not stop the toggle. A
    // text cell keeps its value.
    void spaceTogglesTheCurrentCheckCell_data()
    {
        QTest::addColumn<int>("r");
        QTest::addColumn<int>("c");
        QTest::addColumn<QVariant>("after");
        QTest::newRow("untick to tick") << 0 << int(Confirm) << QVariant(true);
        QTest::newRow("tick to untick") << 1 << int(Confirm) << QVariant(false);
        QTest::newRow("alert column") << 0 << int(Alert) << QVariant(true);
        QTest::newRow("row without id") << 2 << int(Alert) << QVariant(false);
        QTest::newRow("text cell unchanged") << 0 << int(Name) << QVariant("ASPIRINA");
    }
    void spaceTogglesTheCurrentCheckCell()
    {
        QFETCH(int, r);
        QFETCH(int, c);
        QFETCH(QVariant, after);
        QSignalSpy changed(list, &ListControl::cellChanged);
        list->setCurrent(r, c);
        QTest::keyClick(list, Qt::Key_Space);
        QCOMPARE(model->cell(r, c), after);
        // Each toggled check cell emits exactly one cellChanged; a text cell emits none.
        QCOMPARE(changed.count(), c == Name ? 0 : 1);
    }

    // By default a click on a check cell only moves the current row: row 0's Confirm stays false.
    // With toggleOnClick set, a click toggles the clicked row alone, and row 0 stays unticked.
    void clickTogglesOnlyWhereAsked()
    {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre(*list, 0, Confirm));
        QCOMPARE(model->cell(0, Confirm), QVariant(false));
        QCOMPARE(list->currentRow(), 0);
        auto cols = receptionColumns();
        cols[Confirm].toggleOnClick = true;
        // Both rows are identical, so only the current row and the changed cell show which row the
        // click reached.
        ListArrayModel sales(cols);
        sales.setRows({row(false, false, "1", "2", "3"), row(false, false, "1", "2", "3")});
        list->setModel(&sales);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre(*list, 1, Confirm));
        QCOMPARE(sales.cell(1, Confirm), QVariant(true));
        QCOMPARE(list->currentRow(), 1);
        QCOMPARE(sales.cell(0, Confirm), QVariant(false));
    }

    // Return on an editable current cell opens an editor holding the cell's text, with maxLength
    // equal to the text's length (14 here). Return in the editor stores the new text, closes the
    // editor and gives focus back to the list.
    void enterEditsAndStores()
    {
        list->setCurrent(0, Gtin);
        QTest::keyClick(list, Qt::Key_Return);
        QVERIFY(list->isEditing());
        QCOMPARE(list->editor()->text(), QString("07795381410953"));
        QCOMPARE(list->editor()->maxLength(), 14);   // as many positions as the text has
        list->editor()->selectAll();
        QTest::keyClicks(list->editor(), "12345");
        QTest::keyClick(list->editor(), Qt::Key_Return);
        QVERIFY(!list->isEditing());
        QCOMPARE(model->cell(0, Gtin), QVariant("12345"));
        QVERIFY(list->hasFocus());
    }

    // A cell holding " " shows an empty editor with maxLength 1. Return without typing keeps " "
    // rather than storing an empty text, while typing "7" fills the single position and is stored.
    void unchangedEditKeepsTheValue()
    {
        model->setCell(2, Gtin, " ");
        list->setCurrent(2, Gtin);
        QVERIFY(list->openEditor());
        QCOMPARE(list->editor()->text(), QString());
        QCOMPARE(list->editor()->maxLength(), 1);
        QTest::keyClick(list->editor(), Qt::Key_Return);
        QCOMPARE(model->cell(2, Gtin), QVariant(" "));
        QVERIFY(list->openEditor());
        QTest::keyClicks(list->editor(), "7");
        QTest::keyClick(list->editor(), Qt::Key_Return);
        QCOMPARE(model->cell(2, Gtin), QVariant("7"));
    }

    // Inside a QDialog, Escape in the editor only closes the editor; the dialog stays visible.
    // Return and Space act on the list without pressing the default OK button, so clicked fires
    // zero times.
    void editorKeysStayInTheDialog()
    {
        QDialog dialog;
        auto* inDialog = new ListControl(&dialog);
        inDialog->setGeometry(0, 0, 400, 200);
        auto* ok = new QPushButton("OK", &dialog);
        ok->setGeometry(0, 210, 60, 20);
        ok->setDefault(true);
        QSignalSpy pressed(ok, &QPushButton::clicked);
        ListArrayModel rows(receptionColumns());
        rows.setRows({row(false, false, "1", "G1", "N")});
        inDialog->setModel(&rows);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        inDialog->setFocus();
        inDialog->setCurrent(0, Gtin);
        QTest::keyClick(inDialog, Qt::Key_Return);
        QVERIFY(inDialog->isEditing());
        QTest::keyClick(inDialog->editor(), Qt::Key_Escape);
        QVERIFY(dialog.isVisible());
        QVERIFY(!inDialog->isEditing());
        QTest::keyClick(inDialog, Qt::Key_Return);
        QTest::keyClicks(inDialog->editor(), "X");
        QTest::keyClick(inDialog->editor(), Qt::Key_Return);
        QCOMPARE(rows.cell(0, Gtin), QVariant("X"));
        inDialog->setCurrent(0, Confirm);
        QTest::keyClick(inDialog, Qt::Key_Space);
        QCOMPARE(rows.cell(0, Confirm), QVariant(true));
        QCOMPARE(pressed.count(), 0);
        QVERIFY(dialog.isVisible());
    }

    // Return on a read-only text cell opens nothing, and openEditor reports false on a check cell.
    void enterOnAReadOnlyCellOpensNothing()
    {
        list->setCurrent(0, Name);
        QTest::keyClick(list, Qt::Key_Return);
        QVERIFY(!list->isEditing());
        list->setCurrent(0, Confirm);
        QVERIFY(!list->openEditor());
    }

    // Double-clicking an editable cell makes its row current and opens the editor. End and
    // Backspace drop the last character of "07795381410954", and Tab leaves the editor and stores
    // "0779538141095".
    void doubleClickEdits()
    {
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre(*list, 1, Gtin));
        QVERIFY(list->isEditing());
        QCOMPARE(list->currentRow(), 1);
        QTest::keyClick(list->editor(), Qt::Key_End);
        QTest::keyClick(list->editor(), Qt::Key_Backspace);
        QTest::keyClick(list->editor(), Qt::Key_Tab);
        QCOMPARE(model->cell(1, Gtin), QVariant("0779538141095"));
    }

    // Escape discards the typed text: the model keeps the old value and no cellChanged is emitted.
    void escAbandons()
    {
        QSignalSpy changed(list, &ListControl::cellChanged);
        list->setCurrent(0, Gtin);
        QVERIFY(list->openEditor());
        list->editor()->setText("999");
        QTest::keyClick(list->editor(), Qt::Key_Escape);
        QVERIFY(!list->isEditing());
        QCOMPARE(model->cell(0, Gtin), QVariant("07795381410953"));
        QCOMPARE(changed.count(), 0);
    }

    // Moving focus to another widget closes the editor and stores its text. processEvents delivers
    // the focus change before the checks.
    void leavingTheEditorStores()
    {
        list->setCurrent(2, Gtin);
        QVERIFY(list->openEditor());
        list->editor()->setText("ABC");
        other->setFocus();
        QApplication::processEvents();
        QVERIFY(!list->isEditing());
        QCOMPARE(model->cell(2, Gtin), QVariant("ABC"));
    }

    // The hook is asked before each store with the row, the column and the value that would be
    // stored; returning false drops the change. Each refusal emits editRefused and no cellChanged.
    // Row 1's Confirm is ticked, so the toggle asks for false and the cell stays true.
    void refusedCommitDropsTheEdit()
    {
        QList<QVariantList> asked;
        list->setCommitHook([&](int r, int c, const QVariant& v) {
            asked.append({r, c, v});
            return false; // as when the row cannot be locked
        });
        QSignalSpy refused(list, &ListControl::editRefused);
        QSignalSpy changed(list, &ListControl::cellChanged);
        list->setCurrent(1, Gtin);
        QVERIFY(list->openEditor());
        list->editor()->setText("NEW");
        QTest::keyClick(list->editor(), Qt::Key_Return);
        QCOMPARE(model->cell(1, Gtin), QVariant("07795381410954"));
        list->setCurrent(1, Confirm);
        QTest::keyClick(list, Qt::Key_Space);
        QCOMPARE(model->cell(1, Confirm), QVariant(true));
        // Both attempts reach the hook, in order: the Gtin edit, then the Confirm toggle.
        QCOMPARE(asked, (QList<QVariantList>{{1, int(Gtin), QVariant("NEW")}, {1, int(Confirm), QVariant(false)}}));
        QCOMPARE(refused.count(), 2);
        QCOMPARE(changed.count(), 0);
    }

    // On cells without an editor, a double-click calls the action with row and column. Row 2 has
    // Id " ", which trims to empty, so its Confirm stays false. Row 0's Alert is toggled from
    // false to true, the only cellChanged. toggleCheck on the Name text cell changes nothing. The
    // editable Gtin cell opens its editor instead, so the action is still called only 3 times.
    void doubleClickActionOnCellsWithoutEditor()
    {
        QList<QPair<int, int>> clicks;
        list->setDoubleClickAction([&](int r, int c) {
            clicks.append({r, c});
            if (model->cell(r, Id).toString().trimmed().isEmpty())
                return; // the screen refuses rows without a transaction
            list->toggleCheck(r, c);
        });
        QSignalSpy changed(list, &ListControl::cellChanged);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre(*list, 2, Confirm));
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre(*list, 0, Alert));
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre(*list, 1, Name));
        QCOMPARE(clicks, (QList<QPair<int, int>>{{2, int(Confirm)}, {0, int(Alert)}, {1, int(Name)}}));
        QCOMPARE(model->cell(2, Confirm), QVariant(false));
        QCOMPARE(model->cell(0, Alert), QVariant(true));
        QCOMPARE(changed.count(), 1);
        QVERIFY(!list->isEditing());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre(*list, 0, Gtin));
        QVERIFY(list->isEditing());                  // editable cells keep their editor
        QCOMPARE(clicks.size(), 3);
    }

    // The first typed key opens the editor and is its first character, with the fast-edit look on
    // or off; keys on a cell without an editor open nothing.
    void typingStartsTheEditWithTheTypedKey_data()
    {
        QTest::addColumn<bool>("fastEdit");
        QTest::newRow("fast edit off") << false;
        QTest::newRow("fast edit on") << true;
    }
    // With this picture on Gtin, typed letters are stored upper case, and editWidth 20 replaces
    // the text length as the editor's maxLength. The 'a' typed on the read-only Id cell opens
    // nothing. On Gtin, "a" opens the editor already showing "A". Adding "bc1" and pressing the
    // keypad Enter stores "ABC1".
    void typingStartsTheEditWithTheTypedKey()
    {
        QFETCH(bool, fastEdit);
        auto cols = receptionColumns();
        cols[Gtin].picture = "@!";
        cols[Gtin].editWidth = 20;
        ListArrayModel upper(cols);
        upper.setRows({row(false, false, "1", " ", "x")});
        list->setModel(&upper);
        list->setFastEdit(fastEdit);
        list->setCurrent(0, Id);
        QTest::keyClick(list, Qt::Key_A);
        QVERIFY(!list->isEditing());                 // not an editable cell
        list->setCurrent(0, Gtin);
        QTest::keyClicks(list, "a");
        QVERIFY(list->isEditing());
        QCOMPARE(list->editor()->text(), QStringLiteral("A"));
        QCOMPARE(list->editor()->maxLength(), 20);
        QTest::keyClicks(list->editor(), "bc1");
        QTest::keyClick(list->editor(), Qt::Key_Enter);
        QCOMPARE(upper.cell(0, Gtin), QVariant("ABC1"));
    }

    // The header is tall enough for every column's title lines in that column's own header font:
    // a bold, larger two-line title is not cut at the top.
    void headerHoldsTheTallestColumnTitle()
    {
        // The Id header font is 6 pixels larger than the list font and bold, and its title has two
        // lines. For example, a lineSpacing of 20 gives dosLineas 40, so the header must be at
        // least 42 pixels tall.
        QFont grande = list->font();
        grande.setPixelSize(QFontInfo(list->font()).pixelSize() + 6);
        grande.setBold(true);
        auto cols = receptionColumns();
        cols[Id] = ListColumn::text("Id Global de\r\nTransacción", 90).withHeaderFont(grande);
        ListArrayModel rows(cols);
        rows.setRows({row(false, false, "1", "2", "x")});
        list->setModel(&rows);
        const int dosLineas = QFontMetrics(grande).lineSpacing() * 2;
        QVERIFY2(list->headerHeight() >= dosLineas + 2,
                 qPrintable(QStringLiteral("%1 < %2").arg(list->headerHeight()).arg(dosLineas + 2)));
        // The header widget's own height matches the height the list reports.
        QCOMPARE(list->header()->height(), list->headerHeight());
    }

    // Positions passed to the colour callback start at 1, so the red background marks position 1.
    // With no rows there is no current row and Space does nothing, yet a placeholder first row is
    // painted red while the area below stays white. Turning the placeholder off leaves the first
    // row's area white.
    void emptyListShowsAPlaceholderRow()
    {
        list->setRowColours([](int position) { return ListColours{Qt::black, position == 1 ? Qt::red : Qt::green}; });
        model->clear();
        QCOMPARE(list->currentRow(), -1);
        QTest::keyClick(list, Qt::Key_Space);          // nothing to act on
        QCOMPARE(model->rowCount(), 0);
        const int h = list->rowHeight();
        QImage shot = list->viewport()->grab().toImage();
        QCOMPARE(QColor(shot.pixel(30, h / 2)), QColor(Qt::red));
        QCOMPARE(QColor(shot.pixel(30, h + h / 2)), QColor(Qt::white));
        list->setPlaceholderRow(false);
        shot = list->viewport()->grab().toImage();
        QCOMPARE(QColor(shot.pixel(30, h / 2)), QColor(Qt::white));
    }

    void rowsAreColouredByPosition()
    {
        // With these two looks, odd positions are white and even positions are (245, 247, 248),
        // sampled in the Name column.
        SetXBrw(*list);
        SetScreenListLook(*list);
        auto cols = receptionColumns();
        // Gives only a foreground, and an empty background, so the row's own background shows
        // through at the sampled points.
        cols[Name].colours = [this](int r) {
            return model->cell(r, Name).toString().startsWith('*') ? ListColours{Qt::red, {}} : ListColours{};
        };
        ListArrayModel coloured(cols);
        coloured.setRows({row(false, false, "1", "", ""), row(false, false, "2", "", ""), row(false, false, "3", "", "")});
        list->setModel(&coloured);
        // The current cell is row 0's Confirm. Under the screen look, row 0 still shows white in
        // Name.
        list->setCurrent(0, Confirm);
        const int h = list->rowHeight();
        const int x = list->cellRect(1, Name).center().x();
        const QImage shot = list->viewport()->grab().toImage();
        QCOMPARE(QColor(shot.pixel(x, h / 2)), QColor(Qt::white));              // position 1
        QCOMPARE(QColor(shot.pixel(x, h + h / 2)), QColor(245, 247, 248));      // position 2
        QCOMPARE(QColor(shot.pixel(x, 2 * h + h / 2)), QColor(Qt::white));      // position 3
        // The colour asked for 3 has the same grey background as the second row.
        QCOMPARE(list->rowColours(3).back, QColor(245, 247, 248));
    }

    // withHeaderColours takes the text colour and then the background. The pixel at (3, 3) of a
    // section is background, so Confirm stays white and Name shows its blue. The Alert section is
    // scanned for any strongly red pixel to find its text.
    void headersTakeTheirColours()
    {
        SetXBrw(*list);
        SetScreenListLook(*list);
        auto cols = receptionColumns();
        cols[Alert] = cols[Alert].withHeaderColours({Qt::red, Qt::white});
        cols[Name] = cols[Name].withHeaderColours({Qt::white, QColor(3, 144, 203)});
        ListArrayModel coloured(cols);
        list->setModel(&coloured);
        // setHeaderHeight sets the header widget's height directly.
        list->setHeaderHeight(40);
        QCOMPARE(list->header()->height(), 40);
        const QImage shot = list->header()->grab().toImage();
        auto at = [&](int column) { return QColor(shot.pixel(list->header()->sectionViewportPosition(column) + 3, 3)); };
        QCOMPARE(at(Confirm), QColor(Qt::white));
        QCOMPARE(at(Name), QColor(3, 144, 203));
        // The red header text is drawn somewhere in its section.
        bool red = false;
        const int left = list->header()->sectionViewportPosition(Alert);
        for (int x = left; x < left + list->header()->sectionSize(Alert) && !red; ++x)
            for (int y = 0; y < 40 && !red; ++y)
                red = QColor(shot.pixel(x, y)).red() > 200 && QColor(shot.pixel(x, y)).green() < 80;
        QVERIFY(red);
    }

    // Under SetXBrw, the focused current row is drawn (0, 0, 128) across the Name column even
    // though the current column is Confirm, while the other rows stay white. Without focus the row
    // turns (230, 230, 230). After SetScreenListLook it keeps the (245, 247, 248) of position 2.
    void rowMarqueeUsesTheSelectionColours()
    {
        SetXBrw(*list);
        list->setCurrent(1, Confirm);
        list->setFocus();
        const int h = list->rowHeight();
        const int x = list->cellRect(1, Name).center().x();
        QImage shot = list->viewport()->grab().toImage();
        QCOMPARE(QColor(shot.pixel(x, h + h / 2)), QColor(0, 0, 128));
        QCOMPARE(QColor(shot.pixel(x, h / 2)), QColor(Qt::white));
        other->setFocus();
        shot = list->viewport()->grab().toImage();
        QCOMPARE(QColor(shot.pixel(x, h + h / 2)), QColor(230, 230, 230));
        SetScreenListLook(*list);                   // solid cell: the row keeps its colours
        shot = list->viewport()->grab().toImage();
        QCOMPARE(QColor(shot.pixel(x, h + h / 2)), QColor(245, 247, 248));
    }

    // The probe is asked on each input. While it returns true, Space, Down, clicks, double-clicks
    // and Return change nothing, but model changes still reach cellText and painting. An editor
    // opened while idle stores nothing if Return comes while busy. Once the probe is false again,
    // Down moves on.
    void busyScreenIgnoresInputButRepaints()
    {
        bool busy = true;
        list->setBusyProbe([&] { return busy; });
        list->setCurrent(0, Confirm);
        QTest::keyClick(list, Qt::Key_Space);
        QCOMPARE(model->cell(0, Confirm), QVariant(false));
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->currentRow(), 0);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre(*list, 2, Name));
        QCOMPARE(list->currentRow(), 0);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre(*list, 1, Gtin));
        QVERIFY(!list->isEditing());
        list->setCurrent(0, Gtin);
        QTest::keyClick(list, Qt::Key_Return);
        QVERIFY(!list->isEditing());
        // The pass itself changes rows; the list repaints them.
        model->setCell(0, Name, "CAMBIADO");
        QCOMPARE(list->cellText(0, Name), QString("CAMBIADO"));
        QVERIFY(!list->viewport()->grab().isNull());
        // An editor left open when the pass starts stores nothing.
        busy = false;
        QVERIFY(list->openEditor());
        list->editor()->setText("LOST");
        busy = true;
        QTest::keyClick(list->editor(), Qt::Key_Return);
        QCOMPARE(model->cell(0, Gtin), QVariant("07795381410953"));
        busy = false;
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->currentRow(), 1);
    }

    // The list reports busy only while a BusyScreen is alive. Input arriving during that time,
    // flushed by ProcessPendingMessages, is dropped, while cell changes still show. Once the scope
    // ends, Space toggles again.
    void busyScreenOfTheKit()
    {
        list->setCurrent(0, Confirm);
        {
            BusyScreen busy(list);
            QVERIFY(list->isBusy());
            QTest::keyClick(list, Qt::Key_Space);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre(*list, 1, Gtin));
            ProcessPendingMessages();
            QCOMPARE(model->cell(0, Confirm), QVariant(false));
            QVERIFY(!list->isEditing());
            model->setCell(1, Name, "PASADA");
            QCOMPARE(list->cellText(1, Name), QString("PASADA"));
        }
        QVERIFY(!list->isBusy());
        QTest::keyClick(list, Qt::Key_Space);
        QCOMPARE(model->cell(0, Confirm), QVariant(true));
    }

    // The widest column is Name, at 200. The fixed columns plus 14 take 58 + 58 + 70 + 80 + 14 =
    // 280, so with a viewport 600 wide, Name would get 320 and the sections would fill the width
    // exactly.
    void commonLookStretchesTheWidestColumn()
    {
        list->setStretchCol(-1);
        list->setRecordSelector(false);
        QVERIFY(SetXBrw(*list));
        // The widest column takes the room left beside the record selector.
        int total = 0;
        for (int i = 0; i < list->columnCount(); ++i)
            total += list->header()->sectionSize(i);
        QCOMPARE(total + 14, list->viewport()->width());
        QCOMPARE(list->header()->sectionSize(Name), list->viewport()->width() - 14 - 58 - 58 - 70 - 80);
    }

    // With the third argument true, numbers take '.' for thousands and ',' for decimals, and the
    // decimal count comes from the column. With false, the plain form is used. Dates are
    // day/month/two-digit year, and a check column has no text.
    void numbersAndDatesAsDrawn()
    {
        const ListColumn number = ListColumn::text("N", 50).withDecimals(2);
        QCOMPARE(ListCellText(1234567.5, number, true), QString("1.234.567,50"));
        QCOMPARE(ListCellText(1234567.5, number, false), QString("1234567.50"));
        QCOMPARE(ListCellText(42, ListColumn{}, true), QString("42"));
        QCOMPARE(ListCellText(QDate(2024, 3, 5), ListColumn{}, true), QString("05/03/24"));
        QCOMPARE(ListCellText(true, ListColumn::check("S", 40), true), QString());
    }

    // Ctrl+C under SetXBrw puts the current cell's text on the clipboard.
    void copyPutsTheCellOnTheClipboard()
    {
        SetXBrw(*list);
        list->setCurrent(1, Name);
        QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QString("IBUPROFENO"));
    }

    // A width the user set survives new rows, and the other columns keep their declared widths.
    // The current row is 0 as soon as rows exist and -1 when there are none.
    void widthsSurviveNewRows()
    {
        list->header()->resizeSection(Id, 99);       // the user widened a column
        model->setBlankRow();
        QCOMPARE(list->header()->sectionSize(Gtin), 80);
        QCOMPARE(list->header()->sectionSize(Id), 99);
        QCOMPARE(list->currentRow(), 0);
        model->clear();
        QCOMPARE(list->header()->sectionSize(Name), 200);
        QCOMPARE(list->currentRow(), -1);
        model->appendRow({true});
        QCOMPARE(list->currentRow(), 0);
    }

    // Three Downs from row 0 reach 1 and 2, and the third stays on row 2. Right moves to Alert
    // without a row change. The 4 row changes are 0→1, 1→2, 2→0 (Ctrl+Home) and 0→2 (goBottom).
    // Removing the current last row leaves row 1 current.
    void navigationKeys()
    {
        list->setCurrent(0, Confirm);
        QSignalSpy moved(list, &ListControl::currentRowChanged);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Down);           // stays on the last row
        QCOMPARE(list->currentRow(), 2);
        QTest::keyClick(list, Qt::Key_Right);
        QCOMPARE(list->currentColumn(), int(Alert));
        QTest::keyClick(list, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(list->currentRow(), 0);
        list->goBottom();
        QCOMPARE(list->currentRow(), 2);
        QCOMPARE(moved.count(), 4);
        model->removeRowAt(2);
        QCOMPARE(list->currentRow(), 1);
    }
};

int main(int argc, char** argv)
{
    // The platform is set before QApplication is built, so the tests run without a display. qExec
    // runs each slot between init and cleanup.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestListArray test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_list_array.moc"
