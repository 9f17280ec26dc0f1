// Message boxes and file dialogs through the scripted desk.
#include "kit/Desk.h"
#include "kit/MessageBoxes.h"
#include "kit/RealDesk.h"
#include "kit/ScriptedDesk.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>
#include <QtTest>

Q_DECLARE_METATYPE(kit::BoxKind)

namespace {
// Shows a box of `kind` with `title` through the kit's functions; returns the answer as a number.
int ShowKind(kit::BoxKind kind, const QString& text, const QString& title)
{
    switch (kind) {
    case kit::BoxKind::Information: kit::ShowInformation(text, title); return 1;
    case kit::BoxKind::Alert: kit::ShowAlert(text, title); return 1;
    case kit::BoxKind::Stop: kit::ShowStop(text, title); return 1;
    case kit::BoxKind::YesNo: return kit::AskYesNo(text, title) ? 1 : 2;
    case kit::BoxKind::NoYes: return kit::AskNoYes(text, title) ? 1 : 2;
    case kit::BoxKind::Attention: return kit::ShowAttention(text, title);
    case kit::BoxKind::ErrorReport: break;
    }
    return -1;
}
} // namespace

class BoxesTest : public QObject {
    Q_OBJECT
private slots:
    void defaultTitles_data()
    {
        QTest::addColumn<kit::BoxKind>("kind");
        QTest::addColumn<QString>("title");
        QTest::newRow("information") << kit::BoxKind::Information << "Information";
        QTest::newRow("alert") << kit::BoxKind::Alert << "Alert";
        QTest::newRow("stop") << kit::BoxKind::Stop << "Stop";
        QTest::newRow("yes/no") << kit::BoxKind::YesNo << "Select an option";
        QTest::newRow("no/yes") << kit::BoxKind::NoYes << "Select an option";
        QTest::newRow("attention") << kit::BoxKind::Attention << "Attention";
    }

    void defaultTitles()
    {
        QFETCH(kit::BoxKind, kind);
        QFETCH(QString, title);
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        if (kit::IsQuestion(kind))
            desk.QueueAnswer(kit::kAnswerYes);
        ShowKind(kind, "texto", {});
        QCOMPARE(desk.Boxes().size(), 1);
        QCOMPARE(desk.Boxes().at(0).kind, kind);
        QCOMPARE(desk.Boxes().at(0).title, title);
        QCOMPARE(desk.Boxes().at(0).text, QStringLiteral("texto"));
    }

    void ownTitleAndTextKeptAsGiven()
    {
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        kit::ShowStop("Clave de ingreso incorrecta...\r\nIngreso cancelado.", " ERROR");
        QCOMPARE(desk.Boxes().at(0).title, QStringLiteral(" ERROR"));
        QCOMPARE(desk.Boxes().at(0).text, QStringLiteral("Clave de ingreso incorrecta...\r\nIngreso cancelado."));
        QCOMPARE(desk.Events(), QStringList{"box: ERROR"});
    }

    void answers_data()
    {
        QTest::addColumn<kit::BoxKind>("kind");
        QTest::addColumn<int>("queued");
        QTest::addColumn<int>("result");
        QTest::newRow("yes/no yes") << kit::BoxKind::YesNo << kit::kAnswerYes << 1;
        QTest::newRow("yes/no no") << kit::BoxKind::YesNo << kit::kAnswerNo << 2;
        QTest::newRow("no/yes yes") << kit::BoxKind::NoYes << kit::kAnswerYes << 1;
        QTest::newRow("no/yes no") << kit::BoxKind::NoYes << kit::kAnswerNo << 2;
    }

    void answers()
    {
        QFETCH(kit::BoxKind, kind);
        QFETCH(int, queued);
        QFETCH(int, result);
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        desk.QueueAnswer(queued);
        QCOMPARE(ShowKind(kind, "¿Seguro?", "Por favor responda..."), result);
        QVERIFY(!desk.PendingScripts());
    }

    void oneButtonBoxesTakeNoQueuedAnswer()
    {
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        desk.QueueAnswer(kit::kAnswerNo);
        kit::ShowInformation("a");
        kit::ShowAlert("b");
        QCOMPARE(kit::ShowAttention("c"), 1);
        QVERIFY(desk.PendingScripts()); // still there for the next question
        QVERIFY(!kit::AskYesNo("d"));
        QVERIFY(!desk.PendingScripts());
    }

    void unscriptedQuestionsTakeTheDefaultWhenNotStrict()
    {
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        desk.SetStrict(false);
        QVERIFY(kit::AskYesNo("x"));  // Yes is the default
        QVERIFY(!kit::AskNoYes("y")); // No is the default
        QVERIFY(kit::AskOpenFile("t", "f", "/").isEmpty());
    }

    void fileDialogs()
    {
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        desk.QueueFile("/tmp/mxtraza.dbf");
        desk.QueueFile({});
        QCOMPARE(kit::AskOpenFile("Importar", "Archivo (mxtraza.dbf)|mxtraza.dbf|", "/srv"),
                 QStringLiteral("/tmp/mxtraza.dbf"));
        QVERIFY(kit::AskSaveFile("Exportar", "Archivos PDF (*.pdf) | *.pdf |", "/tmp", "File141226.pdf").isEmpty());
        QCOMPARE(desk.FileRequests().size(), 2);
        const kit::FileRequest open = desk.FileRequests().at(0);
        QCOMPARE(open.mode, kit::FileMode::Open);
        QCOMPARE(open.title, QStringLiteral("Importar"));
        QCOMPARE(open.filter, QStringLiteral("Archivo (mxtraza.dbf)|mxtraza.dbf|"));
        QCOMPARE(open.folder, QStringLiteral("/srv"));
        const kit::FileRequest save = desk.FileRequests().at(1);
        QCOMPARE(save.mode, kit::FileMode::Save);
        QCOMPARE(save.defaultName, QStringLiteral("File141226.pdf"));
    }

    void filterPairsBecomeQtFilters_data()
    {
        QTest::addColumn<QString>("pairs");
        QTest::addColumn<QString>("filter");
        QTest::newRow("one") << "Archivo de Productos Dispensados (mxtraza.dbf)|mxtraza.dbf|"
                             << "Archivo de Productos Dispensados (mxtraza.dbf)";
        QTest::newRow("blanks") << "Archivos PDF (*.pdf) | *.pdf |" << "Archivos PDF (*.pdf)";
        QTest::newRow("no pattern in text") << "Texto|*.txt|" << "Texto (*.txt)";
        QTest::newRow("two") << "A (*.a)|*.a|B (*.b)|*.b|" << "A (*.a);;B (*.b)";
        QTest::newRow("pattern differs") << "Datos (x.txt)|*.txt|" << "Datos (*.txt)";
    }

    void filterPairsBecomeQtFilters()
    {
        QFETCH(QString, pairs);
        QFETCH(QString, filter);
        QCOMPARE(kit::QtFileFilter(pairs), filter);
    }

    // The real desk: icon, buttons and the answer Enter gives (the default button).
    void realDeskBoxes_data()
    {
        QTest::addColumn<kit::BoxKind>("kind");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<int>("enterAnswer");
        QTest::newRow("information") << kit::BoxKind::Information << int(QMessageBox::Information) << QStringList{"OK"} << 1;
        QTest::newRow("alert") << kit::BoxKind::Alert << int(QMessageBox::Warning) << QStringList{"OK"} << 1;
        QTest::newRow("stop") << kit::BoxKind::Stop << int(QMessageBox::Critical) << QStringList{"OK"} << 1;
        QTest::newRow("yes/no") << kit::BoxKind::YesNo << int(QMessageBox::Question) << QStringList{"Yes", "No"} << 1;
        QTest::newRow("no/yes") << kit::BoxKind::NoYes << int(QMessageBox::Question) << QStringList{"Yes", "No"} << 2;
        QTest::newRow("attention") << kit::BoxKind::Attention << int(QMessageBox::Warning) << QStringList{"OK"} << 1;
        QTest::newRow("error") << kit::BoxKind::ErrorReport << int(QMessageBox::Critical) << QStringList{"Quit", "Continue"} << 1;
    }

    void realDeskBoxes()
    {
        QFETCH(kit::BoxKind, kind);
        QFETCH(int, icon);
        QFETCH(QStringList, buttons);
        QFETCH(int, enterAnswer);
        kit::RealDesk desk;
        int seenIcon = -1;
        QStringList seenButtons;
        QString seenTitle;
        QString seenText;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            seenIcon = box->icon();
            seenTitle = box->windowTitle();
            seenText = box->text();
            for (QAbstractButton* button : box->buttons())
                seenButtons << button->text().remove(QLatin1Char('&'));
            QTest::keyClick(box, Qt::Key_Return);
        });
        const int answer = desk.ShowBox({kind, "Título", "uno\r\ndos"}, nullptr);
        QCOMPARE(seenIcon, icon);
        seenButtons.sort();
        buttons.sort();
        QCOMPARE(seenButtons, buttons);
        QCOMPARE(seenTitle, QStringLiteral("Título"));
        QCOMPARE(seenText, QStringLiteral("uno\ndos"));
        QCOMPARE(answer, enterAnswer);
    }

    // A question nobody queued an answer for stops the test program instead of hanging it.
    void unexpectedQuestionFailsLoudly_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("message");
        QTest::newRow("box") << "box" << "question box with no queued answer";
        QTest::newRow("file") << "file" << "file dialog with no queued answer";
    }

    void unexpectedQuestionFailsLoudly()
    {
        QFETCH(QString, what);
        QFETCH(QString, message);
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("KIT_UNEXPECTED", what);
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(20000));
        QVERIFY(child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0);
        QVERIFY2(child.readAllStandardError().contains(message.toUtf8()), qPrintable(what));
    }

    void deskScopesNest()
    {
        kit::ScriptedDesk outer;
        kit::ScriptedDesk inner;
        kit::DeskScope a(outer);
        {
            kit::DeskScope b(inner);
            kit::ShowInformation("inner");
        }
        kit::ShowInformation("outer");
        QCOMPARE(inner.Boxes().size(), 1);
        QCOMPARE(outer.Boxes().size(), 1);
        QCOMPARE(outer.Boxes().at(0).text, QStringLiteral("outer"));
        QCOMPARE(&kit::CurrentDesk(), static_cast<kit::Desk*>(&outer));
    }
};

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (const QByteArray unexpected = qgetenv("KIT_UNEXPECTED"); !unexpected.isEmpty()) {
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        if (unexpected == "box")
            kit::AskYesNo("¿Sale?", "Por favor responda...");
        else
            kit::AskOpenFile("Importar", "*.txt|*.txt|", "/");
        return 0; // not reached
    }
    BoxesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_boxes.moc"
