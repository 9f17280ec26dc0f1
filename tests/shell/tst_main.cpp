/*
 * Runs the program's whole start-up, event loop and shut-down against a throw-away drive, and
 * checks what it reads and what it leaves behind. The first test builds a working folder with demo
 * tables, an empty MxTraza table, a settings file and the resource library beside the executable,
 * fixes the clock, then calls MAIN. A zero-delay timer inspects the opened main window from inside
 * the loop and clicks button 9 to end it. The second test leaves out the library and settings and
 * expects two message boxes. Each test maps drive C to its folder, makes it current and resets the
 * shared application state before and after.
 */
#include "kit/Desk.h"
#include "kit/Guarded.h"
#include "kit/ScriptedDesk.h"
#include "mxtraza/MxTraza.h"
#include "platform/Clock.h"
#include "shell/AppState.h"
#include "shell/Main.h"
#include "shell/MainWindow.h"
#include "tables/Table.h"

#include <QResource>
#include <QTemporaryDir>
#include <QtTest>

using namespace shell;
using namespace mxtraza;

// The whole start-up of the program, its event loop and its shut-down.
class MainTest : public QObject {
    Q_OBJECT
private slots:
    void startUpReadsSettingsTidiesAndEnds();
    void missingResourceLibraryIsReported();
};

void MainTest::startUpReadsSettingsTidiesAndEnds()
{
    // The temporary folder stands in as drive C and is removed with everything in it when the test
    // returns.
    QTemporaryDir c;
    QVERIFY(QDir(c.path()).mkpath(QStringLiteral("quorvane/manual")));
    QVERIFY(QDir(c.path()).mkpath(QStringLiteral("meldorix")));
    const QString trabajo = c.path() + QStringLiteral("/quorvane");
    // The start-up reads these two demo tables from the working folder; the folder is new, so
    // QFile::copy never meets an existing target.
    for (const char* tabla : {"GLNS.DBF", "EVENTOS.DBF"})
        QVERIFY(QFile::copy(QStringLiteral(QV_SOURCE_DIR "/demo/") + QLatin1String(tabla),
                            trabajo + QLatin1Char('/') + QLatin1String(tabla)));
    tables::Table::Create(MxTrazaPath(c.path()), MxTrazaFields(), tables::Format::FoxPro2);
    QFile ini(trabajo + QStringLiteral("/Quorvane.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // Lines end in CRLF, and Clean starts at an older date so the check after MAIN can see that
    // the start-up tidy rewrote it.
    ini.write("[Modo]\r\nUrlProduccion=http://127.0.0.1:9/ws\r\n[User]\r\nusuario=farmacia\r\nPassword=x1\r\n"
              "Tipo=2\r\ngln=7790000000017\r\nClean=01/01/20\r\n");
    ini.close();
    // The resource library beside the program, as an installation has it.
    const QString rcc = QCoreApplication::applicationDirPath() + QStringLiteral("/quorvane.rcc");
    // QFile::copy does not overwrite, so a library left by an earlier run is removed first.
    QFile::remove(rcc);
    QVERIFY(QFile::copy(QStringLiteral(QV_BINARY_DIR "/quorvane.rcc"), rcc));

    const QString anterior = QDir::currentPath();
    QVERIFY(QDir::setCurrent(trabajo));
    qputenv("QUORVANE_DRIVES", ("C=" + c.path()).toUtf8());
    // Cached class data and application state from earlier runs are cleared so MAIN starts from
    // nothing.
    TVarPub::ForgetClass();
    ResetApp();
    // With the clock fixed at 14 December 2026 10:00, cFechaHoy must read 14/12/2026 and Clean
    // 14/12/26.
    platform::Clock::Set(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));

    kit::ScriptedDesk desk;
    kit::DeskScope scope(desk);
    bool visto = false;
    // A zero-delay timer fires only once MAIN's event loop runs, by which time the main window
    // exists.
    QTimer::singleShot(0, [&] {
        auto* ventana = qobject_cast<MainWindow*>(App().oWnd.data());
        // The guard clicks the exit button even when a QVERIFY below returns early, so MAIN's loop
        // always ends instead of hanging the test.
        const auto fin = qScopeGuard([&] {
            if (ventana)
                QTest::mouseClick(ventana->Boton(9), Qt::LeftButton);
        });
        QVERIFY(ventana);
        visto = ventana->isVisible();
        QVERIFY(QResource(QStringLiteral(":/bitmaps/recicle.png")).isValid());
        QCOMPARE(ventana->size(), QSize(753, 641));
        QCOMPARE(App().cUrl, QStringLiteral("http://127.0.0.1:9/ws"));
        QCOMPARE(App().cPassword, QStringLiteral("x1"));
        QCOMPARE(App().nTipoAgente, 2);
        QCOMPARE(App().cFechaHoy, QStringLiteral("14/12/2026"));
        QVERIFY(!App().aEventos.isEmpty());
        QVERIFY(App().oFontBold.bold());
        QVERIFY(!App().oFondo.texture().isNull());
    });
    // No screens are hooked, so nothing the start-up does can open another window.
    const int codigo = MAIN(Pantallas{});

    QCOMPARE(codigo, 0);
    QVERIFY(visto);
    // A complete setup raises no message box.
    QVERIFY(desk.Boxes().isEmpty());
    // Shut-down released the library and the shared objects.
    QVERIFY(!QResource(QStringLiteral(":/bitmaps/recicle.png")).isValid());
    QVERIFY(App().oFondo.texture().isNull());
    // [User] Clean holds today after the tidy.
    QCOMPARE(platform::LeeIni("User", "Clean", trabajo + QStringLiteral("/Quorvane.ini")), QStringLiteral("14/12/26"));

    // Clock, folder, environment, library copy and state are put back so later tests see none of
    // this run.
    platform::Clock::Set({});
    QDir::setCurrent(anterior);
    qunsetenv("QUORVANE_DRIVES");
    QFile::remove(rcc);
    ResetApp();
}

void MainTest::missingResourceLibraryIsReported()
{
    QTemporaryDir c;
    QVERIFY(QDir(c.path()).mkpath(QStringLiteral("meldorix")));
    tables::Table::Create(MxTrazaPath(c.path()), MxTrazaFields(), tables::Format::FoxPro2);
    const QString anterior = QDir::currentPath();
    QVERIFY(QDir::setCurrent(c.path()));
    qputenv("QUORVANE_DRIVES", ("C=" + c.path()).toUtf8());
    TVarPub::ForgetClass();
    ResetApp();
    // With no library beside the program, start-up must report a Stop box naming quorvane.rcc.
    QFile::remove(QCoreApplication::applicationDirPath() + QStringLiteral("/quorvane.rcc"));

    kit::ScriptedDesk desk;
    kit::DeskScope scope(desk);
    // The queued answer lets the second box, the error report about the missing EVENTOS table, be
    // dismissed so start-up goes on.
    desk.QueueAnswer(kit::kAnswerContinue); // the event catalogue is missing too
    QTimer::singleShot(0, [&] {
        if (auto* ventana = qobject_cast<MainWindow*>(App().oWnd.data()))
            QTest::mouseClick(ventana->Boton(9), Qt::LeftButton);
        else
            QFAIL("the main window is not open");
    });
    QCOMPARE(MAIN(Pantallas{}), 0);
    QCOMPARE(desk.Boxes().size(), 2);
    QCOMPARE(desk.Boxes().first().kind, kit::BoxKind::Stop);
    QVERIFY2(desk.Boxes().first().text.contains(QStringLiteral("quorvane.rcc")), qPrintable(desk.Boxes().first().text));
    QCOMPARE(desk.Boxes().at(1).kind, kit::BoxKind::ErrorReport);
    QVERIFY2(desk.Boxes().at(1).text.contains(QStringLiteral("EVENTOS")), qPrintable(desk.Boxes().at(1).text));
    // Missing settings give empty values; the start-up still stores its date.
    QVERIFY(App().cUrl.isEmpty());
    // The settings file did not exist before, so its presence shows start-up created it.
    QVERIFY(QFile::exists(c.path() + QStringLiteral("/Quorvane.ini")));

    QDir::setCurrent(anterior);
    qunsetenv("QUORVANE_DRIVES");
    ResetApp();
}

int main(int argc, char* argv[])
{
    // The offscreen platform is set before the application object exists, so the windows need no
    // display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    kit::Application app(argc, argv);
    MainTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_main.moc"
