// Guarded steps, the default error handler and the application object that catches what escapes.
#include "kit/Busy.h"
#include "kit/Guarded.h"
#include "kit/ScriptedDesk.h"
#include "LogCapture.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Recurses depth times before throwing, so the error crosses several stack frames: kind 0 throws
// kit::Error, 1 std::runtime_error, and anything else a plain int.
void FailDeep(int depth, int kind)
{
    if (depth > 0) {
        FailDeep(depth - 1, kind);
        return;
    }
    switch (kind) {
    case 0: throw kit::Error("no se pudo abrir la tabla");
    case 1: throw std::runtime_error("runtime");
    default: throw 42;
    }
}

// Gives an empty string when the file cannot be opened, so a missing log reads as empty.
QString ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Throws from its event handler, as a faulty action would.
class Faulty : public QObject {
public:
    // Only QEvent::User throws; every other event goes to the base class, so the object behaves
    // normally otherwise.
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::User)
            throw kit::Error("fallo en un evento");
        return QObject::event(event);
    }
};

} // namespace

// Error.log is looked for in folder_, which is made the current directory for the whole case.
class GuardedTest : public QObject {
    Q_OBJECT
    QTemporaryDir folder_;
    QString previousFolder_;

private slots:
    void initTestCase()
    {
        // Saved so cleanupTestCase can restore the starting directory after the temporary folder
        // is used.
        previousFolder_ = QDir::currentPath();
        QVERIFY(QDir::setCurrent(folder_.path()));
    }
    void cleanupTestCase() { QDir::setCurrent(previousFolder_); }
    // Removing the log before each test means an existence check only sees a log that this test
    // wrote.
    void init() { QFile::remove(folder_.filePath("Error.log")); }

    void stepThatEndsRunsNoRecovery()
    {
        LogCapture log;
        QStringList trace;
        // Guarded returns true when the step ends normally; the recovery does not run and nothing
        // is logged.
        QVERIFY(kit::Guarded([&] { trace << "step"; }, [&] { trace << "recovery"; }));
        QCOMPARE(trace, QStringList{"step"});
        QVERIFY(log.Lines().isEmpty());
    }

    void anyErrorAbandonsTheStep_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("depth");
        QTest::addColumn<QStringList>("logged");
        // A kit::Error is logged with its message and the function that raised it; a
        // std::exception with its what() text; any other thrown value as "unknown error".
        QTest::newRow("kit error") << 0 << 0 << QStringList{"no se pudo abrir la tabla", "FailDeep"};
        QTest::newRow("std error, deep") << 1 << 5 << QStringList{"runtime"};
        QTest::newRow("anything thrown") << 2 << 2 << QStringList{"unknown error"};
    }

    void anyErrorAbandonsTheStep()
    {
        QFETCH(int, kind);
        QFETCH(int, depth);
        QFETCH(QStringList, logged);
        LogCapture log;
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        QStringList trace;
        const bool ended = kit::Guarded(
            [&] {
                trace << "before";
                FailDeep(depth, kind);
                trace << "after";
            },
            [&] { trace << "recovery"; });
        QVERIFY(!ended);
        QCOMPARE(trace, (QStringList{"before", "recovery"}));
        QVERIFY(desk.Boxes().isEmpty()); // the user is not told, the log is
        // Unlike the error handler, Guarded writes no Error.log.
        QVERIFY(!QFile::exists(folder_.filePath("Error.log")));
        QVERIFY2(log.Has(QStringList{"Guarded step abandoned: "} + logged), qPrintable(log.Lines().join('\n')));
        // The form without a recovery also reports failure with false.
        QVERIFY(!kit::Guarded([&] { FailDeep(0, kind); })); // no recovery branch
    }

    void nestedStepsRecoverWhereTheyFailed()
    {
        QStringList trace;
        const bool outer = kit::Guarded(
            [&] {
                // The inner failure is handled by the inner recovery, so the outer step goes on,
                // returns true, and its recovery never runs.
                kit::Guarded([&] { FailDeep(1, 0); }, [&] { trace << "inner recovery"; });
                trace << "outer goes on";
            },
            [&] { trace << "outer recovery"; });
        QVERIFY(outer);
        QCOMPARE(trace, (QStringList{"inner recovery", "outer goes on"}));
    }

    void errorHandlerReportsAndLogs_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("ends");
        // Quitting should end the program with code 1; going on should not end it.
        QTest::newRow("quit") << kit::kAnswerQuit << true;
        QTest::newRow("go on") << kit::kAnswerContinue << false;
    }

    void errorHandlerReportsAndLogs()
    {
        QFETCH(int, answer);
        QFETCH(bool, ends);
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        {
            QFile old(folder_.filePath("Error.log"));
            QVERIFY(old.open(QIODevice::WriteOnly));
            // A stale log is written first, so the test can check that the handler replaces the
            // file rather than appending.
            old.write("an earlier error that must go\n");
        }
        desk.QueueAnswer(answer);
        // RunHandled returns false on an error whatever the answer; the answer only decides
        // whether the desk records an end.
        const bool ended = kit::RunHandled("ventas: button 4012", [] { FailDeep(3, 0); });
        QVERIFY(!ended);
        QCOMPARE(desk.Boxes().size(), 1);
        const kit::Box box = desk.Boxes().at(0);
        QCOMPARE(box.kind, kit::BoxKind::ErrorReport);
        QVERIFY(box.text.contains("no se pudo abrir la tabla"));
        QVERIFY(box.text.contains("tst_guarded.cpp")); // where it was raised
        QVERIFY(box.text.contains("ventas: button 4012")); // and the action that ran
        const QString log = ReadAll(folder_.filePath("Error.log"));
        // The log holds exactly the text shown in the box.
        QCOMPARE(log, box.text);
        QVERIFY(!log.contains("earlier error"));
        QCOMPARE(desk.EndedWith().has_value(), ends);
        if (ends)
            QCOMPARE(*desk.EndedWith(), 1);
    }

    void unwritableLogIsSaidInTheBox()
    {
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        // A folder named Error.log makes the file impossible to write.
        QVERIFY(QDir(folder_.path()).mkdir("Error.log")); // a folder in the way
        desk.QueueAnswer(kit::kAnswerContinue);
        kit::HandleError(QStringLiteral("falla"), QStringLiteral("paso"));
        // Removed before the assertions, so a failing comparison, which returns early, cannot
        // leave the folder behind for later tests.
        QDir(folder_.path()).rmdir("Error.log");
        QCOMPARE(desk.Boxes().size(), 1);
        QVERIFY(desk.Boxes().at(0).text.contains("falla"));
        QVERIFY(desk.Boxes().at(0).text.contains("Error.log could not be written"));
    }

    void plainErrorsKeepTheirText()
    {
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        // One answer is queued for each of the two failing calls; the third call succeeds and
        // shows no box.
        desk.QueueAnswer(kit::kAnswerContinue);
        desk.QueueAnswer(kit::kAnswerContinue);
        QVERIFY(!kit::RunHandled("paso", [] { throw std::runtime_error("Connection refused"); }));
        QVERIFY(!kit::RunHandled("otro paso", [] { throw 7; }));
        QVERIFY(kit::RunHandled("bien", [] {}));
        QCOMPARE(desk.Boxes().size(), 2);
        QVERIFY(desk.Boxes().at(0).text.contains("Connection refused"));
        QVERIFY(desk.Boxes().at(0).text.contains("paso"));
        QVERIFY(desk.Boxes().at(1).text.contains("otro paso"));
        QVERIFY(ReadAll(folder_.filePath("Error.log")).contains("otro paso"));
    }

    void errorsEscapingEventsReachTheHandler()
    {
        kit::ScriptedDesk desk;
        kit::DeskScope scope(desk);
        desk.QueueAnswer(kit::kAnswerContinue);
        Faulty faulty;
        faulty.setObjectName("faulty");
        QEvent event(QEvent::User);
        QCoreApplication::sendEvent(&faulty, &event); // would end the process without the handler
        QCOMPARE(desk.Boxes().size(), 1);
        QVERIFY(desk.Boxes().at(0).text.contains("fallo en un evento"));
        // The report also names the object whose event failed, taken from its object name.
        QVERIFY(desk.Boxes().at(0).text.contains("faulty"));
        QVERIFY(QFile::exists(folder_.filePath("Error.log")));
    }

    void busyWindowsDropInputInTheApplication()
    {
        QWidget window;
        auto* button = new QPushButton("x", &window);
        int clicks = 0;
        connect(button, &QPushButton::clicked, this, [&] { ++clicks; });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        {
            // While the busy screen lives, the button's mouse click and its space key are both
            // dropped.
            kit::BusyScreen busy(&window);
            QTest::mouseClick(button, Qt::LeftButton);
            QTest::keyClick(button, Qt::Key_Space);
        }
        QCOMPARE(clicks, 0);
        QTest::mouseClick(button, Qt::LeftButton);
        // Once the scope ends, the same button clicks normally again.
        QCOMPARE(clicks, 1);
    }
};

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // kit::Application replaces QApplication, so errors thrown from event handlers reach the error
    // handler, as errorsEscapingEventsReachTheHandler needs.
    kit::Application app(argc, argv);
    GuardedTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_guarded.moc"
