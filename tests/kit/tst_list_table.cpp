// Table mode of the list control: rows read on demand, deleted rows hidden, current row and record
// number, edits and toggles under the row's lock, refresh after changes.
#include "kit/ListControl.h"
#include "kit/ListLook.h"
#include "kit/ListTableModel.h"
#include "kit/ListTableSource.h"
#include "kit/ScriptedDesk.h"
#include "tables/Table.h"
#include "LogCapture.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <set>

using namespace kit;

namespace {

// Rows in memory; counts reads so a test can see what the list touched.
class MemorySource : public ListRowSource {
public:
    // Records are numbered from 1 and named P1, P2, and so on; none starts flagged or deleted.
    explicit MemorySource(int rows)
    {
        for (int i = 1; i <= rows; ++i)
            rows_.push_back({QString("P%1").arg(i), false, false});
    }
    struct Row {
        QString name;
        bool flag;
        bool deleted;
    };
    // Record n is held at index n - 1.
    std::vector<Row> rows_;
    // Record numbers whose writes fail with the error "locked".
    std::set<qint64> refused_;
    // reads counts calls to read; current is the last record passed to moveTo.
    qint64 reads = 0;
    qint64 current = 0;

    qint64 recordCount() override { return qint64(rows_.size()); }
    // NAME is field 0 and FLAG is field 1; any other name gives -1.
    int fieldIndex(const QString& name) const override { return name == "NAME" ? 0 : name == "FLAG" ? 1 : -1; }
    // NAME is 30 wide and FLAG 1 wide; the model's editWidth for the name column comes from here.
    int fieldWidth(int field) const override { return field == 0 ? 30 : 1; }
    // Calls visible for each non-deleted record from first to last inclusive, stopping at the
    // record count.
    void scanVisible(qint64 first, qint64 last, const std::function<void(qint64)>& visible) override
    {
        for (qint64 r = first; r <= last && r <= qint64(rows_.size()); ++r)
            if (!rows_[r - 1].deleted)
                visible(r);
    }
    // Counts every read, so tests can bound how many records the list touched.
    bool read(qint64 recno, ListRecord& out) override
    {
        ++reads;
        out.recno = recno;
        out.values = {rows_[recno - 1].name, rows_[recno - 1].flag};
        return true;
    }
    // Refused records leave the row unchanged and fill the error; otherwise field 0 sets the name
    // and any other field sets the flag.
    bool write(qint64 recno, int field, const QVariant& value, QString* error) override
    {
        if (refused_.count(recno)) {
            *error = "locked";
            return false;
        }
        if (field == 0)
            rows_[recno - 1].name = value.toString();
        else
            rows_[recno - 1].flag = value.toBool();
        return true;
    }
    void moveTo(qint64 recno) override { current = recno; }
};

// Column 0 is the FLAG check, toggled by click, and column 1 is the editable NAME.
QList<ListColumn> memoryColumns()
{
    return {ListColumn::check("Sel.", 40, "FLAG").withClickToggle(), ListColumn::text("Nombre", 200, "NAME").withEdit()};
}

// A small dispensation table in the back-office layout.
QString makeSales(const QString& folder, int rows)
{
    // Builds a FoxPro 2 table with seven fields and fills it. Record i gets NROTRAN 1000 + i, the
    // date 2024-01-01 plus i days, GTIN "0779" followed by i padded to 10 digits, NROSERIE "S"
    // plus i, ERROR for every third record, and the DERROR message on even records. Record 4, for
    // example, gets "1004", 05/01/24, "07790000000004", "S4" and the message.
    const QString path = folder + "/mxtraza";
    tables::Table::Create(path,
                          {{"FLAG", 'L', 1, 0},
                           {"NROTRAN", 'C', 15, 0},
                           {"FECHAOP", 'D', 8, 0},
                           {"GTIN", 'C', 14, 0},
                           {"NROSERIE", 'C', 20, 0},
                           {"DERROR", 'C', 100, 0},
                           {"ERROR", 'L', 1, 0}},
                          tables::Format::FoxPro2);
    // The table is opened exclusively to fill it and closed before the tests open it shared.
    auto t = tables::Table::Open(path, tables::OpenMode::Exclusive);
    for (int i = 1; i <= rows; ++i) {
        t->Append();
        t->Put("NROTRAN", QString::number(1000 + i));
        t->Put("FECHAOP", QDate(2024, 1, 1).addDays(i));
        t->Put("GTIN", QString("0779%1").arg(i, 10, 10, QChar('0')));
        t->Put("NROSERIE", QString("S%1").arg(i));
        t->Put("ERROR", i % 3 == 0);
        t->Put("DERROR", i % 2 == 0 ? "No ha informado la recepcion del producto" : "");
    }
    t->Close();
    return path;
}

enum SalesColumn { Sel, NroTran, Fecha, Gtin, NroSerie };

// Five of the seven fields are shown: Sel toggles on click, and only NroSerie is editable.
QList<ListColumn> salesColumns()
{
    QList<ListColumn> cols(5);
    cols[Sel] = ListColumn::check("Sel.", 40, "FLAG").withClickToggle();
    cols[NroTran] = ListColumn::text("Número\r\nTransac.", 70, "NROTRAN");
    cols[Fecha] = ListColumn::text("Fecha\r\nDispensa", 55, "FECHAOP");
    cols[Gtin] = ListColumn::text("GTIN", 90, "GTIN");
    cols[NroSerie] = ListColumn::text("Número de\r\nSerie", 90, "NROSERIE").withEdit();
    return cols;
}

} // namespace

class TestListTable : public QObject {
    Q_OBJECT

    QWidget* window = nullptr;
    ListControl* list = nullptr;

private slots:
    // Each test gives the 600×300 list its own model and source.
    void init()
    {
        window = new QWidget;
        window->resize(600, 300);
        list = new ListControl(window);
        list->setGeometry(0, 0, 600, 300);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        list->setFocus();
    }
    void cleanup()
    {
        delete window;
        window = nullptr;
    }

    // Records 1, 2, 5000 and 19999 are deleted, so 19996 rows show once all are fetched. Records 3
    // to 4999 fill rows 0 to 4996, so 5001 lands at row 4997. A deleted record maps to -1 unless
    // the second argument is true, which gives the next shown row. Checking row 0 writes the flag
    // of record 3 (rows_[2]), and a refresh reads it back.
    void modelPassesTheTester()
    {
        MemorySource source(20000);
        for (int r : {1, 2, 5000, 19999})
            source.rows_[r - 1].deleted = true;
        ListTableModel model(source, memoryColumns());
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(model.rowCount() < 20000 - 4);   // rows are found as the list needs them
        model.fetchAll();
        QCOMPARE(model.rowCount(), 20000 - 4);
        QCOMPARE(model.recordAt(0), 3);
        QCOMPARE(model.recordAt(4996), 4999);
        QCOMPARE(model.recordAt(4997), 5001);
        QCOMPARE(model.recordAt(model.rowCount() - 1), 20000);
        QCOMPARE(model.rowOfRecord(5001), 4997);
        QCOMPARE(model.rowOfRecord(5000), -1);
        QCOMPARE(model.rowOfRecord(5000, true), 4997);
        QCOMPARE(model.rowOfRecord(19999, true), model.rowCount() - 1);
        // Every shown row maps to its record and back, in record order.
        std::vector<qint64> shown;
        source.scanVisible(1, 20000, [&](qint64 r) { shown.push_back(r); });
        for (int r = 0; r < model.rowCount(); ++r) {
            QCOMPARE(model.recordAt(r), shown[r]);
            QCOMPARE(model.rowOfRecord(shown[r]), r);
        }
        QCOMPARE(model.data(model.index(0, 1), Qt::DisplayRole).toString(), QString("P3"));
        QCOMPARE(model.editWidth(0, 1), 30);
        QVERIFY(model.setData(model.index(0, 0), Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(source.rows_[2].flag, true);
        model.refresh();
        QCOMPARE(model.data(model.index(0, 0), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    }

    // After one paint of 300000 records, reads stay within twice the visible rows plus 2. For
    // example, a 280-pixel viewport with 20-pixel rows allows 32. goBottom counts every row and
    // makes record 300000 current in the source, yet still reads only a screenful. Up moves the
    // source to 299999.
    void bigTableReadsOnlyTheRowsInSight()
    {
        MemorySource source(300000);
        ListTableModel model(source, memoryColumns());
        list->setModel(&model);
        list->grab();
        QVERIFY(model.rowCount() < 300000);
        QVERIFY2(source.reads <= 2 * (list->viewport()->height() / list->rowHeight() + 2),
                 qPrintable(QString::number(source.reads)));
        source.reads = 0;
        list->goBottom();
        list->grab();
        QCOMPARE(model.rowCount(), 300000);
        QCOMPARE(list->currentRecord(), 300000);
        QCOMPARE(source.current, 300000);
        QVERIFY(source.reads <= 2 * (list->viewport()->height() / list->rowHeight() + 2));
        QTest::keyClick(list, Qt::Key_Up);
        QCOMPARE(source.current, 299999);
    }

    // Moving past the rows found so far makes the model find more. With nothing deleted, row n is
    // record n + 1.
    void scrollingFindsMoreRows()
    {
        MemorySource source(50000);
        ListTableModel model(source, memoryColumns());
        list->setModel(&model);
        const int first = model.rowCount();
        for (int i = 0; i < first + 5; ++i)
            QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->currentRow(), first + 5);
        QVERIFY(model.rowCount() > first);
        QCOMPARE(list->currentRecord(), first + 6);
    }

    // Record 2, at row 1, refuses writes: the Space toggle and the edit both fail, the cell still
    // shows P2, two editRefused are emitted, and lastError holds the source's message. Record 3,
    // at row 2, accepts the same edit.
    void refusedLockDropsTheEdit()
    {
        MemorySource source(10);
        source.refused_.insert(2);
        ListTableModel model(source, memoryColumns());
        list->setModel(&model);
        QSignalSpy refused(list, &ListControl::editRefused);
        list->setCurrent(1, 0);
        QTest::keyClick(list, Qt::Key_Space);
        QCOMPARE(source.rows_[1].flag, false);
        list->setCurrent(1, 1);
        QVERIFY(list->openEditor());
        list->editor()->setText("NUEVO");
        QTest::keyClick(list->editor(), Qt::Key_Return);
        QCOMPARE(source.rows_[1].name, QString("P2"));
        QCOMPARE(list->cellText(1, 1), QString("P2"));
        QCOMPARE(refused.count(), 2);
        QCOMPARE(model.lastError(), QString("locked"));
        list->setCurrent(2, 1);
        QVERIFY(list->openEditor());
        list->editor()->setText("NUEVO");
        QTest::keyClick(list->editor(), Qt::Key_Return);
        QCOMPARE(source.rows_[2].name, QString("NUEVO"));
    }

    // With records 2, 3 and 30 deleted, 27 rows show. Texts come back padded to the field width,
    // so "1001" is followed by 11 spaces. Row 1 is record 4, dated 2024-01-01 plus 4 days.
    // fieldValue reads unshown fields too: row 3 is record 6 and 6 % 3 is 0, so ERROR is true,
    // while an unknown field or a row past the end gives an empty QVariant.
    void overAnOpenTable()
    {
        QTemporaryDir dir;
        const QString path = makeSales(dir.path(), 30);
        auto table = tables::Table::Open(path, tables::OpenMode::Shared);
        for (uint32_t r : {2u, 3u, 30u}) {
            table->GoTo(r);
            QVERIFY(table->Lock());
            table->Delete();
        }
        table->UnlockAll();
        table->GoTop();
        ListTableSource source(*table);
        ListTableModel model(source, salesColumns());
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        SetXBrw(*list);
        SetScreenListLook(*list);
        list->setModel(&model);
        QCOMPARE(model.rowCount(), 27);
        QCOMPARE(list->cellText(0, NroTran), QString("1001           "));
        QCOMPARE(list->cellText(1, NroTran).trimmed(), QString("1004"));
        QCOMPARE(list->cellText(1, Fecha), QString("05/01/24"));
        QCOMPARE(model.fieldValue(1, "ERROR"), QVariant(false));
        QCOMPARE(model.fieldValue(3, "ERROR"), QVariant(true));   // record 6
        QCOMPARE(model.fieldValue(2, "NOSUCH"), QVariant());
        QCOMPARE(model.fieldValue(99, "ERROR"), QVariant());
        QCOMPARE(model.rowRecord(0)->recno, 1);
        // The editor width comes from the NROSERIE field length, 20.
        QCOMPARE(model.editWidth(0, NroSerie), 20);

        // The table's current row follows the list's.
        list->setCurrent(1, NroSerie);
        QCOMPARE(table->RecNo(), 4u);
        list->goBottom();
        // Record 30 is deleted, so the last row is record 29.
        QCOMPARE(list->currentRecord(), 29);
        QCOMPARE(table->RecNo(), 29u);

        // A click on the tick cell stores FLAG under the row's lock; the table's place is kept.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->cellRect(list->currentRow(), Sel).center());
        QCOMPARE(table->Read(29).Get("FLAG"), QVariant(true));
        // The write leaves record 29 locked and the table on the same record.
        QVERIFY(table->IsLocked(29));
        QCOMPARE(table->RecNo(), 29u);

        // Another program holds row 4: the edit is dropped.
        auto other = tables::Table::Open(path, tables::OpenMode::Shared);
        // A second handle holds record 4's lock, so the list's write fails. The editor still opens
        // with "S4" and room for the field's 20 characters.
        other->GoTo(4);
        QVERIFY(other->Lock());
        list->setCurrent(1, NroSerie);
        QVERIFY(list->openEditor());
        QCOMPARE(list->editor()->text(), QString("S4"));   // room to type after the text
        QCOMPARE(list->editor()->maxLength(), 20);
        list->editor()->setText("XYZ");
        QTest::keyClick(list->editor(), Qt::Key_Return);
        QCOMPARE(table->Read(4).Get("NROSERIE").toString().trimmed(), QString("S4"));
        // With the other lock released, the same edit is stored and shown.
        other->UnlockAll();
        QVERIFY(list->openEditor());
        list->editor()->setText("XYZ");
        QTest::keyClick(list->editor(), Qt::Key_Return);
        QCOMPARE(table->Read(4).Get("NROSERIE").toString().trimmed(), QString("XYZ"));
        QCOMPARE(list->cellText(1, NroSerie).trimmed(), QString("XYZ"));

        // The current row deleted: after the refresh the next row is current.
        table->GoTo(4);
        QVERIFY(table->Lock());
        table->Delete();
        table->UnlockAll();
        // After deleting record 4, the current record, there are 26 rows, and both the list and
        // the table move on to record 5.
        list->refresh();
        QCOMPARE(model.rowCount(), 26);
        QCOMPARE(list->currentRecord(), 5);
        QCOMPARE(table->RecNo(), 5u);

        // The last row deleted: the new last row is current.
        list->goBottom();
        // With record 30 already gone, deleting record 29 moves the current record back to 28.
        table->GoTo(29);
        QVERIFY(table->Lock());
        table->Delete();
        table->UnlockAll();
        list->refresh();
        QCOMPARE(list->currentRecord(), 28);

        // A filter on the table shows in the list after a refresh.
        table->SetFilter([](const tables::Table& t) { return t.Text("DERROR").startsWith("No ha informado la recepcion"); });
        list->refresh();
        model.fetchAll();
        // The even records 2 to 30 carry the message, which makes 15; without 2, 4 and 30, that
        // leaves 12, the first being record 6. Without the filter, 30 records minus the deleted 2,
        // 3, 4, 29 and 30 leave 25.
        QCOMPARE(model.rowCount(), 12); // even rows 6..28 without the deleted 2, 4, 30
        QCOMPARE(list->cellText(0, NroTran).trimmed(), QString("1006"));
        table->ClearFilter();
        list->refresh();
        QCOMPARE(model.rowCount(), 25);
    }

    // Each record is 160 bytes: one flag byte plus 1 + 15 + 8 + 14 + 20 + 100 + 1 bytes of fields.
    // Cutting one trailing byte and ten records leaves records 1 to 20. The current directory
    // moves into the temporary folder because Error.log is expected there, and it is restored
    // after the model and source are gone. The desk answers the single error box; a refresh does
    // not show the same fault twice.
    void damagedTableIsReportedNotJustShownShort()
    {
        QTemporaryDir dir;
        const QString path = makeSales(dir.path(), 30);
        auto table = tables::Table::Open(path, tables::OpenMode::Shared);
        // Another program cuts the file: rows 21 to 30 are gone, the header still counts them.
        QFile file(path + ".dbf");
        constexpr qint64 kRecordLength = 160;
        QVERIFY(file.resize(file.size() - 1 - 10 * kRecordLength));
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        desk.QueueAnswer(kit::kAnswerContinue);
        LogCapture log;
        {
            ListTableSource source(*table);
            ListTableModel model(source, salesColumns());
            list->setModel(&model);
            model.fetchAll();
            QCOMPARE(model.rowCount(), 20);
            QTRY_COMPARE(desk.Boxes().size(), 1);
            model.refresh(); // the same fault is not shown again
            QTest::qWait(50);
        }
        QDir::setCurrent(previous);
        QCOMPARE(desk.Boxes().size(), 1);
        QCOMPARE(desk.Boxes()[0].kind, kit::BoxKind::ErrorReport);
        QVERIFY2(desk.Boxes()[0].text.contains("record 21 is truncated"), qPrintable(desk.Boxes()[0].text));
        QVERIFY(desk.Boxes()[0].text.contains("list of " + table->Path()));
        QVERIFY(QFile::exists(dir.filePath("Error.log")));
        QVERIFY2(log.Has({"list of", "record 21 is truncated"}), qPrintable(log.Lines().join('\n')));
    }

    // An empty table gives no current row and record 0, and Space or goBottom change nothing.
    // Unlike array mode, no placeholder row is painted in the position-1 colour, so the first
    // row's area stays white.
    void emptyTableShowsNoRows()
    {
        QTemporaryDir dir;
        const QString path = makeSales(dir.path(), 0);
        auto table = tables::Table::Open(path, tables::OpenMode::Shared);
        ListTableSource source(*table);
        ListTableModel model(source, salesColumns());
        list->setRowColours([](int) { return ListColours{Qt::black, Qt::red}; });
        list->setModel(&model);
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(list->currentRow(), -1);
        QCOMPARE(list->currentRecord(), 0);
        QTest::keyClick(list, Qt::Key_Space);
        list->goBottom();
        const QImage shot = list->viewport()->grab().toImage();
        QCOMPARE(QColor(shot.pixel(20, list->rowHeight() / 2)), QColor(Qt::white));
    }
};

int main(int argc, char** argv)
{
    // Set before QApplication is built, so the offscreen platform is used.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestListTable test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_list_table.moc"
