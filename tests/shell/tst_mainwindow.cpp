/*
 * Exercises the main window on its own, without the program's start-up. initTestCase loads the
 * resource library once and makes a temporary folder holding a copy of the manual PDF the current
 * folder. init resets AppState, fills it with known values, hooks Pantallas callbacks that only
 * record a name in abiertas_, then builds and shows a fresh window; cleanup destroys the window
 * before ending the desk scope. The scripted desk records message boxes, clicks, beeps and events
 * and hands back queued answers, so dialog output is checked without any dialog appearing. Teclea
 * drives the key field the way a user would.
 */
#include "common/VentanaActiva.h"
#include "kit/ButtonBar.h"
#include "kit/Controls.h"
#include "kit/EntryField.h"
#include "kit/ResourceLibrary.h"
#include "kit/ScriptedDesk.h"
#include "kit/StatusBar.h"
#include "shell/AppState.h"
#include "shell/MainWindow.h"
#include "LogCapture.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

using namespace shell;

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void captionIconAndBackground();
    void sizeIsRestoredAfterEveryResize();
    void barButtonsLockedUntilTheKey();
    void menuItemsAndLock();
    void menuOpensFromTheKeyboard_data();
    void menuOpensFromTheKeyboard();
    void loginStripAndStatusBar();
    void barRunsDownTheLeftEdge();
    void dateAndClockOpenTheDesktopSettings();
    void helpButtonTogglesTheManual();
    void doubleClickClosesOnlyAShownManual();
    void aManualThatDoesNotLoadIsLogged();
    void closeIsRefusedWhileEscIsHeld();
    void threeWrongKeysThenTheProgramEnds();
    void fourthAttemptEndsEvenWithTheRightKey();
    void keyComparison_data();
    void keyComparison();
    void emptyStoredPasswordAndTheWarning();
    void keyButtonChecksTheKey();
    void exitAndMenuSalir();
    void screenshot();

private:
    // Replaces the key field's whole content with texto and submits it with Return.
    void Teclea(const QString& texto);
    // Stays loaded for the whole run so bitmaps and icons named by the window resolve.
    std::unique_ptr<kit::ResourceLibrary> recursos_;
    kit::ScriptedDesk desk_;
    // Installs desk_ for the window; held by pointer so cleanup can end it after the window is
    // gone.
    std::unique_ptr<kit::DeskScope> scope_;
    std::unique_ptr<MainWindow> ventana_;
    // Current folder for the run; the window looks for manual/quorvane.pdf under it.
    QTemporaryDir carpeta_;
    QString anterior_;
    // Names recorded by the Pantallas callbacks, in the order the screens were asked to open.
    QStringList abiertas_;
};

void MainWindowTest::initTestCase()
{
    recursos_ = std::make_unique<kit::ResourceLibrary>(QStringLiteral(QV_BINARY_DIR "/quorvane.rcc"));
    QVERIFY2(recursos_->Load(), qPrintable(recursos_->ErrorText()));
    anterior_ = QDir::currentPath();
    QVERIFY(QDir(carpeta_.path()).mkpath(QStringLiteral("manual")));
    QVERIFY(QFile::copy(QStringLiteral(QV_SOURCE_DIR "/demo/manual/quorvane.pdf"),
                        carpeta_.path() + QStringLiteral("/manual/quorvane.pdf")));
    QVERIFY(QDir::setCurrent(carpeta_.path()));
}

void MainWindowTest::init()
{
    ResetApp();
    desk_.Clear();
    scope_ = std::make_unique<kit::DeskScope>(desk_);
    // Forgets TVarPub's class state and rebuilds it with drives based on the temporary folder,
    // before a new TVarPub is made below.
    TVarPub::ForgetClass(platform::Drives(QString(), carpeta_.path()));
    AppState& app = App();
    app.oApp = std::make_unique<TVarPub>();
    app.cUrl = QStringLiteral("http://127.0.0.1:8080/trazamed.WebService");
    // The background brush comes from a bitmap in the loaded library; captionIconAndBackground
    // checks that its texture reached the window.
    app.oFondo = QBrush(kit::Bitmap(QStringLiteral("frascosgris")));
    app.oFontBold = kit::MakeFont(QStringLiteral("Ms Sans Serif"), 8, true);
    app.cPassword = QStringLiteral("Clave1");
    app.cUsuario = QStringLiteral("farmacia");
    app.cGlnPropio = QStringLiteral("7790001000010");
    abiertas_.clear();
    Pantallas pantallas;
    pantallas.recepcion = [this] { abiertas_ << QStringLiteral("recepcion"); };
    pantallas.ventas = [this] { abiertas_ << QStringLiteral("ventas"); };
    // The data screen receives the button that asked for it, so clicking button 7 records
    // "datos:boton7".
    pantallas.datos = [this](QWidget* boton) { abiertas_ << QStringLiteral("datos:") + boton->objectName(); };
    pantallas.baseEventos = [this] { abiertas_ << QStringLiteral("eventos"); };
    ventana_ = std::make_unique<MainWindow>(app, pantallas);
    ventana_->show();
    // Waiting for exposure makes geometry, visibility and focus checks meaningful on the offscreen
    // platform.
    QVERIFY(QTest::qWaitForWindowExposed(ventana_.get()));
}

void MainWindowTest::cleanup()
{
    // The window goes first, in reverse order of creation, so it never outlives the desk scope it
    // reports to.
    ventana_.reset();
    scope_.reset();
    ResetApp();
}

void MainWindowTest::Teclea(const QString& texto)
{
    kit::EntryField* campo = ventana_->CampoClave();
    campo->setFocus();
    // Select-all then Backspace empties the field whatever it held, so only texto is submitted.
    campo->selectAll();
    QTest::keyClick(campo, Qt::Key_Backspace);
    QTest::keyClicks(campo, texto);
    QTest::keyClick(campo, Qt::Key_Return);
}

void MainWindowTest::captionIconAndBackground()
{
    QCOMPARE(ventana_->windowTitle(),
             QStringLiteral("QUORVANE v. 1.06 - TRAZABILIDAD DE MEDICAMENTOS - OSTRAVEL"));
    QVERIFY(!ventana_->windowIcon().isNull());
    // The window can be minimised but not maximised.
    QVERIFY(!(ventana_->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(ventana_->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(!ventana_->centralWidget()->palette().brush(QPalette::Window).texture().isNull());
    // The window registers itself in the shared state on construction.
    QCOMPARE(App().oWnd.data(), ventana_.get());
}

void MainWindowTest::sizeIsRestoredAfterEveryResize()
{
    QCOMPARE(ventana_->size(), QSize(753, 641));
    const QPoint donde = ventana_->pos();
    // A larger size, a smaller one and the right width with less height are each undone; QTRY
    // allows the restore to arrive through later events.
    for (const QSize tam : {QSize(900, 700), QSize(400, 300), QSize(753, 500)}) {
        ventana_->resize(tam);
        QTRY_COMPARE(ventana_->size(), QSize(753, 641));
    }
    QCOMPARE(ventana_->pos(), donde);
}

void MainWindowTest::barButtonsLockedUntilTheKey()
{
    const QStringList titulos{"RECEPCION", "TRAZA MANUAL", "CONSULTA y CANCELACIONES", "VENTAS",
                              "CONSULTA", "STOCK", "DATOS", "AYUDA"};
    // Before the key only help (8) and exit (9) are enabled; buttons 1 to 8 carry titles and
    // button 9 an empty one.
    for (int i = 1; i <= 9; ++i) {
        QToolButton* boton = ventana_->Boton(i);
        QCOMPARE(boton->size(), QSize(50, 50));
        QVERIFY(!boton->icon().isNull());
        QCOMPARE(boton->isEnabled(), i >= 8);
        const kit::BalloonTip tip = kit::BalloonTipOf(boton);
        QCOMPARE(tip.title, i <= 8 ? titulos.at(i - 1) : QString());
    }
    QCOMPARE(kit::BalloonTipOf(ventana_->Boton(1)).text, QStringLiteral("Recepción de Productos desde Eslabón Anterior"));
    QCOMPARE(kit::BalloonTipOf(ventana_->Boton(8)).text, QStringLiteral("Archivo de ayuda de Quorvane"));
    // A locked button opens nothing and plays no click.
    QTest::mouseClick(ventana_->Boton(1), Qt::LeftButton);
    QVERIFY(abiertas_.isEmpty());
    QCOMPARE(desk_.Clicks(), 0);

    QString clave = QStringLiteral("Clave1");
    QVERIFY(ventana_->INGRESO(clave));
    for (int i = 1; i <= 9; ++i)
        QVERIFY(ventana_->Boton(i)->isEnabled());
    // Once unlocked, buttons 1 and 4 open their screens with a click each, 7 opens the data screen
    // without one, and 2 has no screen hooked.
    QTest::mouseClick(ventana_->Boton(1), Qt::LeftButton);
    QTest::mouseClick(ventana_->Boton(4), Qt::LeftButton);
    QCOMPARE(desk_.Clicks(), 2);
    QTest::mouseClick(ventana_->Boton(7), Qt::LeftButton); // the settings button plays no click
    QCOMPARE(desk_.Clicks(), 2);
    QTest::mouseClick(ventana_->Boton(2), Qt::LeftButton); // no screen hooked: nothing opens
    QCOMPARE(abiertas_, (QStringList{"recepcion", "ventas", "datos:boton7"}));
}

void MainWindowTest::menuItemsAndLock()
{
    QMenuBar* menu = ventana_->menuBar();
    // The whole menu bar stays disabled until the key is accepted.
    QVERIFY(!menu->isEnabled());
    QStringList arriba;
    QStringList teclas;
    for (QAction* a : menu->actions()) {
        // An ampersand marks the mnemonic; it is stripped for the title, and mnemonic() turns it
        // into the Alt shortcut.
        arriba << QString(a->text()).remove(QLatin1Char('&'));
        teclas << QKeySequence::mnemonic(a->text()).toString();
    }
    QCOMPARE(arriba, (QStringList{"FUNCIONES DE TRAZABILIDAD", "BASES DE DATOS", "MODO DE TRABAJO", "SALIR"}));
    QCOMPARE(teclas, (QStringList{"Alt+F", "Alt+B", "Alt+M", "Alt+S"}));

    // Lists pull-down n, writing "-" for each separator.
    const auto items = [&](int n) {
        QStringList textos;
        for (QAction* a : menu->actions().at(n)->menu()->actions())
            textos << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return textos;
    };
    QCOMPARE(items(0), (QStringList{"RECEPCION DE PRODUCTOS ", "-", "TRAZA DE OPERACIONES INDIVIDUALES", "-",
                                    "CONSULTA Y CANCELACION DE OPERACIONES", "-",
                                    "TRAZA DE TRANSACCIONES DE VENTAS ACUMULADAS", "-",
                                    "CONSULTAS DE TRANSACCIONES PENDIENTES", "-", "CONSULTAR STOCK DE UN PRODUCTO"}));
    QCOMPARE(items(1), (QStringList{"BASE DE DATOS DE GLNS DE ORIGEN", "-", "BASE DE DATOS DE EVENTOS DE TRAZA"}));
    QCOMPARE(items(2), (QStringList{"Prueba", "Produccion"}));
    // Every real item of the first pull-down has an icon.
    for (QAction* a : menu->actions().at(0)->menu()->actions())
        QVERIFY(a->isSeparator() || !a->icon().isNull());
    QAction* produccion = menu->actions().at(2)->menu()->actions().at(1);
    QVERIFY(produccion->isChecked());
    // Produccion is checked from the start, and choosing it again leaves it checked.
    produccion->trigger();
    QVERIFY(produccion->isChecked());

    QString clave = QStringLiteral("Clave1");
    QVERIFY(ventana_->INGRESO(clave));
    QVERIFY(menu->isEnabled());
    // Index 2 counts the separator, so this is the events database item; below, index 2 of the
    // first pull-down is the individual-operations trace, which has no screen.
    menu->actions().at(1)->menu()->actions().at(2)->trigger();
    menu->actions().at(0)->menu()->actions().at(2)->trigger(); // no screen hooked
    QCOMPARE(abiertas_, QStringList{"eventos"});
    QCOMPARE(desk_.Clicks(), 0); // menu items play no click
}

void MainWindowTest::menuOpensFromTheKeyboard_data()
{
    // Key and modifiers are stored as ints and cast back to Qt types in the test.
    QTest::addColumn<int>("tecla");
    QTest::addColumn<int>("modificador");
    QTest::addColumn<int>("menu");
    QTest::newRow("F10") << int(Qt::Key_F10) << int(Qt::NoModifier) << 0;
    QTest::newRow("Alt+F") << int(Qt::Key_F) << int(Qt::AltModifier) << 0;
    QTest::newRow("Alt+B") << int(Qt::Key_B) << int(Qt::AltModifier) << 1;
    QTest::newRow("Alt+M") << int(Qt::Key_M) << int(Qt::AltModifier) << 2;
}

// Locked, the keys open nothing; after the key, each opens its pull-down.
void MainWindowTest::menuOpensFromTheKeyboard()
{
    QFETCH(int, tecla);
    QFETCH(int, modificador);
    QFETCH(int, menu);
    ventana_->activateWindow();
    // Key events only reach an active window, so activation is verified before any key is sent.
    QVERIFY(prueba::VentanaActiva(ventana_.get()));
    QMenu* desplegable = ventana_->menuBar()->actions().at(menu)->menu();
    QTest::keyClick(ventana_.get(), Qt::Key(tecla), Qt::KeyboardModifiers(modificador));
    // Pending events are processed so a pull-down opened by mistake would already be visible.
    QCoreApplication::processEvents();
    QVERIFY(!desplegable->isVisible());

    QString clave = QStringLiteral("Clave1");
    QVERIFY(ventana_->INGRESO(clave));
    ventana_->activateWindow();
    QVERIFY(prueba::VentanaActiva(ventana_.get()));
    QTest::keyClick(ventana_.get(), Qt::Key(tecla), Qt::KeyboardModifiers(modificador));
    // The pull-down shows asynchronously, so the check is retried.
    QTRY_VERIFY(desplegable->isVisible());
    // Closing it keeps an open pull-down from reaching the next data row.
    desplegable->close();
}

void MainWindowTest::loginStripAndStatusBar()
{
    QLabel* prompt = ventana_->Prompt();
    QCOMPARE(prompt->text(), QStringLiteral(" INGRESE SU CLAVE "));
    QCOMPARE(prompt->size(), QSize(148, 15));
    QCOMPARE(prompt->palette().color(QPalette::Window), QColor(3, 144, 203));
    QCOMPARE(prompt->palette().color(QPalette::WindowText), QColor(255, 255, 255));
    QVERIFY(prompt->isVisible());
    kit::EntryField* campo = ventana_->CampoClave();
    QCOMPARE(campo->geometry(), QRect(53, 18, 150, 30));
    QCOMPARE(campo->echoMode(), QLineEdit::Password);
    // A Width of 15 matches the keyComparison row where a 16-character key is rejected even when
    // typed exactly.
    QCOMPARE(campo->Width(), 15);
    QVERIFY(campo->isVisible() && campo->isEnabled());
    // The window publishes its key field and prompt in the shared state.
    QCOMPARE(App().oEdit.data(), campo);
    QCOMPARE(App().oLabel.data(), prompt);

    kit::StatusBar* estado = ventana_->BarraEstado();
    QCOMPARE(ventana_->statusBar(), estado);
    QVERIFY(estado->isVisible());
    auto* url = estado->findChild<QLabel*>(QStringLiteral("oMsgUrl"));
    QVERIFY(url);
    QCOMPARE(url->text(), App().cUrl);
    // The URL panel is 313 pixels wide.
    QCOMPARE(url->parentWidget()->width(), 313);
    QCOMPARE(App().oMsgUrl.data(), url);
    // Refreshing first makes the date read today, in dd/MM/yy, and the clock hh:mm:ss.
    estado->RefreshDateAndClock();
    QCOMPARE(estado->DateItem()->text(), QDate::currentDate().toString(QStringLiteral("dd/MM/yy")));
    QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$")).match(estado->ClockItem()->text()).hasMatch());
}

void MainWindowTest::barRunsDownTheLeftEdge()
{
    QWidget* cliente = ventana_->centralWidget();
    QWidget* barra = ventana_->Boton(1)->parentWidget();
    // The bar is 50 wide and spans the client area's full height at its left edge.
    QCOMPARE(barra->geometry(), QRect(0, 0, 50, cliente->height()));
    QVERIFY(barra->autoFillBackground());
    QCOMPARE(barra->palette().brush(QPalette::Window).style(), Qt::LinearGradientPattern);
    QCOMPARE(ventana_->Boton(1)->pos(), QPoint(0, 0));
    // Nine 50-pixel buttons stacked from the top put the bottom of button 9 at 9 * 50 - 1 = 449.
    QCOMPARE(ventana_->Boton(9)->geometry().bottom(), 9 * 50 - 1);
}

void MainWindowTest::dateAndClockOpenTheDesktopSettings()
{
    // A desktop whose date and time settings program records how it was started.
    QTemporaryDir bin;
    const QString marca = bin.path() + QStringLiteral("/abierto");
    const QString programa = bin.path() + QStringLiteral("/gnome-control-center");
    QFile script(programa);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\necho \"$@\" >> '%1'\n").arg(marca).toUtf8());
    script.close();
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QByteArray path = qgetenv("PATH");
    // The guard restores PATH even when a check fails early.
    const auto restaura = qScopeGuard([&] { qputenv("PATH", path); });

    qputenv("PATH", bin.path().toUtf8());
    kit::StatusBar* estado = ventana_->BarraEstado();
    const auto anotado = [&] {
        QFile hecho(marca);
        return hecho.open(QIODevice::ReadOnly) ? hecho.readAll() : QByteArray();
    };
    QTest::mouseClick(estado->DateItem(), Qt::LeftButton);
    // The program runs as a separate process, so the marker is polled until the "datetime"
    // argument appears; the second click adds another line.
    QTRY_COMPARE(anotado(), QByteArray("datetime\n"));
    QTest::mouseClick(estado->ClockItem(), Qt::LeftButton);
    QTRY_COMPARE(anotado(), QByteArray("datetime\ndatetime\n"));

    QVERIFY(estado->Message().isEmpty());

    // With no such program nothing opens, and the message area says so.
    qputenv("PATH", QByteArray("/nonexistent"));
    QTest::mouseClick(estado->ClockItem(), Qt::LeftButton);
    QVERIFY2(estado->Message().startsWith(QStringLiteral("No hay instalado ningún programa de fecha y hora")),
             qPrintable(estado->Message()));
    QVERIFY2(estado->Message().contains(QStringLiteral("gnome-control-center")), qPrintable(estado->Message()));
    // A missing program is reported only in the status bar: no box and no key attempt.
    QVERIFY(desk_.Boxes().isEmpty());
    QCOMPARE(App().nIntentos, 0);
}

void MainWindowTest::helpButtonTogglesTheManual()
{
    QVERIFY(ventana_->Boton(8)->isEnabled());
    // Focus sits in the key field, yet clicking help leaves nIntentos at 0, so opening the manual
    // does not submit the key.
    ventana_->CampoClave()->setFocus();
    for (int vuelta = 0; vuelta < 2; ++vuelta) {
        // Two rounds check that the manual opens again after being closed.
        QTest::mouseClick(ventana_->Boton(8), Qt::LeftButton);
        QVERIFY(ventana_->ManualVisible());
        QPdfView* visor = ventana_->VisorManual();
        QVERIFY(visor && visor->isVisible());
        QCOMPARE(visor->document()->status(), QPdfDocument::Status::Ready);
        QCOMPARE(visor->document()->pageCount(), 2);
        if (vuelta == 0) {
            // The manual has text on its first page.
            const QImage pagina = visor->document()->render(0, QSize(298, 421));
            int oscuros = 0;
            for (int y = 0; y < pagina.height(); ++y)
                for (int x = 0; x < pagina.width(); ++x)
                    oscuros += qGray(pagina.pixel(x, y)) < 128;
            QVERIFY2(oscuros > 200, qPrintable(QString::number(oscuros)));
        }
        QCOMPARE(visor->pageNavigator()->currentPage(), 0);
        // The viewer reaches the right edge of the client area and fills its height.
        QCOMPARE(visor->geometry().right(), ventana_->centralWidget()->width() - 1);
        QCOMPARE(visor->height(), ventana_->centralWidget()->height());
        QCOMPARE(App().oActiveX.data(), visor);
        // The second click hides the manual and destroys the viewer, so VisorManual returns null.
        QTest::mouseClick(ventana_->Boton(8), Qt::LeftButton);
        QVERIFY(!ventana_->ManualVisible());
        QVERIFY(!ventana_->VisorManual());
    }
    // Two clicks per round over two rounds give four.
    QCOMPARE(desk_.Clicks(), 4);
    QCOMPARE(App().nIntentos, 0); // the key was not checked
    QVERIFY(desk_.Boxes().isEmpty());
}

void MainWindowTest::doubleClickClosesOnlyAShownManual()
{
    // With no manual shown, a double click neither closes anything nor hides the window.
    QTest::mouseDClick(ventana_->centralWidget(), Qt::LeftButton, {}, QPoint(400, 300));
    QVERIFY(!ventana_->ManualVisible());
    QVERIFY(ventana_->isVisible());
    QTest::mouseClick(ventana_->Boton(8), Qt::LeftButton);
    QVERIFY(ventana_->ManualVisible());
    ventana_->CampoClave()->setFocus();
    // A single click in the viewer leaves focus in the key field.
    QTest::mouseClick(ventana_->VisorManual()->viewport(), Qt::LeftButton, {}, QPoint(100, 100));
    QVERIFY(ventana_->CampoClave()->hasFocus());
    QTest::mouseDClick(ventana_->VisorManual()->viewport(), Qt::LeftButton, {}, QPoint(100, 100));
    QVERIFY(!ventana_->ManualVisible());
    QCOMPARE(App().nIntentos, 0);
    QTest::mouseClick(ventana_->Boton(8), Qt::LeftButton);
    // A double click on the client area also closes a shown manual.
    QTest::mouseDClick(ventana_->centralWidget(), Qt::LeftButton, {}, QPoint(20, 560));
    QVERIFY(!ventana_->ManualVisible());
}

void MainWindowTest::aManualThatDoesNotLoadIsLogged()
{
    const QString manual = carpeta_.path() + QStringLiteral("/manual/quorvane.pdf");
    // The PDF is moved aside so loading fails with FileNotFound; the manual still opens, empty,
    // with a log line and no box.
    QVERIFY(QFile::rename(manual, manual + QStringLiteral(".aparte")));
    LogCapture log;
    QTest::mouseClick(ventana_->Boton(8), Qt::LeftButton);
    QVERIFY(ventana_->ManualVisible());
    QCOMPARE(ventana_->VisorManual()->document()->pageCount(), 0);
    QVERIFY(desk_.Boxes().isEmpty());
    QVERIFY2(log.Has({QStringLiteral("Manual "), QStringLiteral("/manual/quorvane.pdf not loaded: FileNotFound")}),
             qPrintable(log.Lines().join('\n')));
    // Closes the empty manual and puts the file back for the later tests.
    QTest::mouseClick(ventana_->Boton(8), Qt::LeftButton);
    QVERIFY(QFile::rename(manual + QStringLiteral(".aparte"), manual));
}

void MainWindowTest::closeIsRefusedWhileEscIsHeld()
{
    // While Escape is held down the window refuses to close; once it is released, close succeeds.
    QTest::keyPress(ventana_.get(), Qt::Key_Escape);
    QVERIFY(!ventana_->close());
    QVERIFY(ventana_->isVisible());
    QTest::keyRelease(ventana_.get(), Qt::Key_Escape);
    QVERIFY(ventana_->close());
    QVERIFY(!ventana_->isVisible());
}

void MainWindowTest::threeWrongKeysThenTheProgramEnds()
{
    // Each of the first three wrong keys gives one Stop box, empties and refocuses the field, and
    // leaves the window open and locked.
    for (int intento = 1; intento <= 3; ++intento) {
        Teclea(QStringLiteral("mala"));
        QCOMPARE(desk_.Boxes().size(), intento);
        const kit::Box caja = desk_.Boxes().last();
        QCOMPARE(caja.kind, kit::BoxKind::Stop);
        QCOMPARE(caja.title, QStringLiteral("ERROR"));
        QCOMPARE(caja.text, QStringLiteral("Clave de ingreso incorrecta..."));
        QCOMPARE(ventana_->CampoClave()->text(), QString());
        QVERIFY(ventana_->CampoClave()->hasFocus());
        QVERIFY(!ventana_->Desbloqueado());
        QVERIFY(ventana_->isVisible());
    }
    // The fourth wrong key shows an Information box, titled with a leading blank, and hides the
    // window, with four attempts counted.
    Teclea(QStringLiteral("mala"));
    QCOMPARE(desk_.Boxes().size(), 4);
    QCOMPARE(desk_.Boxes().last().kind, kit::BoxKind::Information);
    QCOMPARE(desk_.Boxes().last().title, QStringLiteral(" ERROR"));
    QCOMPARE(desk_.Boxes().last().text, QStringLiteral("Clave de ingreso incorrecta...\r\nIngreso cancelado."));
    QVERIFY(!ventana_->isVisible());
    QCOMPARE(App().nIntentos, 4);
}

void MainWindowTest::fourthAttemptEndsEvenWithTheRightKey()
{
    // The lower-case key differs from Clave1, so these three attempts fail.
    for (int intento = 1; intento <= 3; ++intento)
        Teclea(QStringLiteral("clave1"));
    QVERIFY(ventana_->isVisible());
    // The right key on the fourth attempt still ends the program: the attempt limit wins over a
    // correct key.
    Teclea(QStringLiteral("Clave1"));
    QCOMPARE(desk_.Boxes().size(), 4);
    QCOMPARE(desk_.Boxes().last().title, QStringLiteral(" ERROR"));
    QVERIFY(!ventana_->Desbloqueado());
    QVERIFY(!ventana_->isVisible());
}

void MainWindowTest::keyComparison_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("same") << "Clave1" << "Clave1" << true;
    // Trailing blanks are ignored on either side; case, a leading blank and a shorter prefix are
    // not.
    QTest::newRow("typed trailing blanks") << "Clave1" << "Clave1   " << true;
    QTest::newRow("stored trailing blanks") << "Clave1  " << "Clave1" << true;
    QTest::newRow("case") << "Clave1" << "CLAVE1" << false;
    QTest::newRow("leading blank") << "Clave1" << " Clave1" << false;
    QTest::newRow("prefix") << "Clave1" << "Clave" << false;
    QTest::newRow("longer than the field") << "ClaveDeDieciseis" << "ClaveDeDieciseis" << false;
}

void MainWindowTest::keyComparison()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    App().cPassword = stored;
    Teclea(typed);
    QCOMPARE(ventana_->Desbloqueado(), accepted);
    QCOMPARE(ventana_->Prompt()->isVisible(), !accepted);
    QCOMPARE(ventana_->CampoClave()->isVisible(), !accepted);
    QCOMPARE(ventana_->CampoClave()->isEnabled(), !accepted);
    QCOMPARE(ventana_->menuBar()->isEnabled(), accepted);
    // A rejected key gives one box and an accepted one none; user and GLN are set by init, so no
    // warning box appears.
    QCOMPARE(desk_.Boxes().size(), 1 - int(accepted));
}

void MainWindowTest::emptyStoredPasswordAndTheWarning()
{
    App().cPassword.clear();
    // With an empty stored password, Return on the empty field unlocks, but the window warns with
    // an Alert box.
    QTest::keyClick(ventana_->CampoClave(), Qt::Key_Return);
    QVERIFY(ventana_->Desbloqueado());
    QCOMPARE(desk_.Boxes().size(), 1);
    const kit::Box caja = desk_.Boxes().first();
    QCOMPARE(caja.kind, kit::BoxKind::Alert);
    QCOMPARE(caja.title, QStringLiteral(" MUCHA ATENCION..."));
    QCOMPARE(caja.text, QStringLiteral("Antes de comenzar a usar el Sistema Quorvane debe ingresar   \r\n"
                                       "Su GLN, NRO DE USUARIO y CONTRASEÑA en la pantalla de DATOS  \r\n\r\n"
                                       "SI ESTOS DATOS SON INCORRECTOS NO PODRA EFECTUAR OPERACIONES DE TRAZA  "));

    // With every value present there is no warning; a missing GLN or user gives it.
    struct Caso {
        const char* usuario;
        const char* gln;
        bool aviso;
    } casos[] = {{"farmacia", "7790001000010", false}, {"", "7790001000010", true}, {"farmacia", "", true}};
    // Each case gets a fresh window and desk; with user and GLN both set there is no warning, and
    // either one empty brings it back.
    for (const Caso& c : casos) {
        cleanup();
        init();
        App().cUsuario = QString::fromUtf8(c.usuario);
        App().cGlnPropio = QString::fromUtf8(c.gln);
        Teclea(QStringLiteral("Clave1"));
        QVERIFY(ventana_->Desbloqueado());
        QCOMPARE(desk_.Boxes().size(), c.aviso ? 1 : 0);
    }
}

void MainWindowTest::keyButtonChecksTheKey()
{
    // The key action inside the field submits the entry as Return does.
    QAction* llave = ventana_->CampoClave()->findChild<QAction*>(QStringLiteral("oEditKey"));
    QVERIFY(llave);
    QTest::keyClicks(ventana_->CampoClave(), QStringLiteral("x"));
    // A wrong entry gives one box and counts one attempt.
    llave->trigger();
    QCOMPARE(desk_.Boxes().size(), 1);
    QCOMPARE(App().nIntentos, 1);
    // The field was emptied after the failure, so only Clave1 is submitted; the accepted attempt
    // is counted too, giving 2.
    QTest::keyClicks(ventana_->CampoClave(), QStringLiteral("Clave1"));
    llave->trigger();
    QVERIFY(ventana_->Desbloqueado());
    QCOMPARE(App().nIntentos, 2);
    // Opening the manual before the key does not count as an attempt: the bar takes no focus.
}

void MainWindowTest::exitAndMenuSalir()
{
    QString clave = QStringLiteral("Clave1");
    QVERIFY(ventana_->INGRESO(clave));
    QAction* salir = ventana_->menuBar()->findChild<QAction*>(QStringLiteral("salir"));
    QVERIFY(salir);
    // Answering No to the exit question keeps the window open, after a beep, the yes/no box and a
    // click, in that order.
    desk_.QueueAnswer(kit::kAnswerNo);
    salir->trigger();
    QVERIFY(ventana_->isVisible());
    QCOMPARE(desk_.Events(), (QStringList{"beep", "box:Por favor responda...", "click"}));
    QCOMPARE(desk_.Boxes().last().kind, kit::BoxKind::YesNo);
    QCOMPARE(desk_.Boxes().last().text, QStringLiteral("SALE DEL SISTEMA ?"));
    // Answering Yes closes the window.
    desk_.QueueAnswer(kit::kAnswerYes);
    salir->trigger();
    QVERIFY(!ventana_->isVisible());

    cleanup();
    init();
    // Exit is enabled while locked and closes straight away, with only a click and no question.
    QTest::mouseClick(ventana_->Boton(9), Qt::LeftButton);
    QVERIFY(!ventana_->isVisible());
    QCOMPARE(desk_.Events(), QStringList{"click"});
}

void MainWindowTest::screenshot()
{
    // Skipped unless QV_SCREENSHOT names a .png path.
    const QString destino = qEnvironmentVariable("QV_SCREENSHOT");
    if (destino.isEmpty())
        QSKIP("set QV_SCREENSHOT to a .png path to save the main window");
    ventana_->CampoClave()->setFocus();
    // The locked window is saved with three characters typed, then unlocked and saved again with
    // the manual open under a -manual suffix.
    QTest::keyClicks(ventana_->CampoClave(), QStringLiteral("abc"));
    QVERIFY(ventana_->grab().save(destino));
    Teclea(QStringLiteral("Clave1"));
    QTest::mouseClick(ventana_->Boton(8), Qt::LeftButton);
    QTest::qWait(1500); // pages are rendered in the background
    QVERIFY(ventana_->grab().save(QString(destino).replace(QStringLiteral(".png"), QStringLiteral("-manual.png"))));
}

int main(int argc, char* argv[])
{
    // The offscreen platform is set before QApplication is created, so the tests run without a
    // display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    MainWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindow.moc"
