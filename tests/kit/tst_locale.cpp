// The programs' locale: Spanish (Argentina) for Qt whatever the machine's locale is (this test starts
// itself under LANG=C), the C library left as the machine has it.
#include "kit/Guarded.h"
#include "kit/RealDesk.h"
#include "kit/Translations.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

#include <clocale>

// Runs in the process prepared by main below, so every check sees the environment main left
// behind, not the caller's.
class LocaleTest : public QObject {
    Q_OBJECT

private slots:
    void qtSpeaksSpanishOfArgentina()
    {
        // Both QLocale() and QLocale::system() are checked, since code may format through either
        // one.
        QCOMPARE(QLocale().name(), QStringLiteral("es_AR"));
        QCOMPARE(QLocale::system().name(), QStringLiteral("es_AR"));
        // In Argentine number style, 1234567.5 with two decimals groups thousands with dots and
        // puts a comma before the decimals: 1.234.567,50.
        QCOMPARE(QLocale().toString(1234567.5, 'f', 2), QStringLiteral("1.234.567,50"));
        QCOMPARE(QLocale::system().toString(QDate(2026, 12, 15), QLocale::LongFormat),
                 QStringLiteral("martes, 15 de diciembre de 2026"));
        // 2048 bytes is exactly 2 KiB. This is the same text the dialog's size column is checked
        // against below.
        QCOMPARE(QLocale::system().formattedDataSize(2048), QStringLiteral("2,00 KiB"));
        QCOMPARE(qgetenv("LANG"), QByteArray("C"));
        QVERIFY(!qEnvironmentVariableIsSet("LC_ALL")); // programs started later see the machine's own
        // Passing nullptr only queries LC_NUMERIC. It stays "C", so the C library keeps printing
        // numbers with a dot.
        QCOMPARE(QByteArray(std::setlocale(LC_NUMERIC, nullptr)), QByteArray("C"));
    }

    // The file dialog: its folder type, sizes and dates and its buttons.
    void fileDialogInSpanish()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("carpeta")));
        QFile file(dir.filePath(QStringLiteral("datos.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(2048, 'x'));
        file.close();
        const QDateTime stamp(QDate(2026, 12, 15), QTime(9, 30));
        // The content is written and closed first, so no later write replaces the stamp.
        // setFileTime needs the file open.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(stamp, QFileDevice::FileModificationTime));
        file.close();

        // The dialog has no parent, so the unique_ptr alone owns and destroys it.
        const std::unique_ptr<QFileDialog> dialog =
            kit::MakeFileDialog({kit::FileMode::Open, "Importar", "Todos (*.*)|*.*|", dir.path(), {}}, nullptr);
        dialog->setViewMode(QFileDialog::Detail);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        auto* model = dialog->findChild<QFileSystemModel*>();
        QVERIFY(model);
        const QModelIndex folder = model->index(dir.filePath(QStringLiteral("carpeta")));
        const QModelIndex data = model->index(dir.filePath(QStringLiteral("datos.txt")));
        // The model fills its rows in the background, so these checks retry. Column 2 is the type,
        // 1 the size and 3 the date.
        QTRY_COMPARE(model->index(folder.row(), 2, folder.parent()).data().toString(), QStringLiteral("Carpeta"));
        QTRY_COMPARE(model->index(data.row(), 1, data.parent()).data().toString(), QStringLiteral("2,00 KiB"));
        // Once the size shows, the row is loaded, so the date needs no retry.
        QCOMPARE(model->index(data.row(), 3, data.parent()).data().toString(), QStringLiteral("15/12/26 09:30"));
        QCOMPARE(model->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Última modificación"));
        // Every column title of the detail view shows whole.
        auto* detail = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        QVERIFY(detail);
        QHeaderView* header = detail->header();
        for (int column = 1; column < header->count(); ++column) {
            const QString title = model->headerData(column, Qt::Horizontal).toString();
            // Column 0, the name, is skipped. Every other section must fit its title's pixel width
            // plus 8.
            QTRY_VERIFY2(header->sectionSize(column) >= header->fontMetrics().horizontalAdvance(title) + 8, qPrintable(title));
        }
        auto* box = dialog->findChild<QDialogButtonBox*>();
        QVERIFY(box);
        QCOMPARE(box->button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')), QStringLiteral("Cancelar"));
    }
};

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // With no LC_ variables and LANG=C set before the application object exists, es_AR in the
    // tests cannot come from the environment.
    qputenv("LANG", "C");
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LC_TIME", "LC_NUMERIC", "LANGUAGE"})
        qunsetenv(name);
    kit::Application app(argc, argv);
    LocaleTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_locale.moc"
