#include "shell/AppState.h"
#include "shell/MainWindow.h"
#include "shell/Recursos.h"

#include <QAction>
#include <QApplication>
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
    void loginStripAndStatusBar();
    void helpButtonTogglesTheManual();
    void doubleClickClosesOnlyAShownManual();
    void closeIsRefusedWhileEscIsHeld();
    void screenshot();

private:
    std::unique_ptr<ResourceLibrary> recursos_;
    std::unique_ptr<MainWindow> ventana_;
    QTemporaryDir carpeta_;
    QString anterior_;
    QStringList abiertas_;
};

void MainWindowTest::initTestCase()
{
    recursos_ = std::make_unique<ResourceLibrary>(QStringLiteral(QV_BINARY_DIR "/quorvane.rcc"));
    QVERIFY2(recursos_->Loaded(), qPrintable(recursos_->Error()));
    anterior_ = QDir::currentPath();
    QVERIFY(QDir(carpeta_.path()).mkpath(QStringLiteral("manual")));
    QVERIFY(QFile::copy(QStringLiteral(QV_SOURCE_DIR "/demo/manual/quorvane.pdf"),
                        carpeta_.path() + QStringLiteral("/manual/quorvane.pdf")));
    QVERIFY(QDir::setCurrent(carpeta_.path()));
}

void MainWindowTest::init()
{
    ResetApp();
    TVarPub::ForgetClass(platform::Drives(QString(), carpeta_.path()));
    AppState& app = App();
    app.oApp = std::make_unique<TVarPub>();
    app.cUrl = QStringLiteral("http://127.0.0.1:8080/trazamed.WebService");
    app.oFondo = QBrush(Bitmap(QStringLiteral("frascosgris")));
    abiertas_.clear();
    Pantallas pantallas;
    pantallas.recepcion = [this] { abiertas_ << QStringLiteral("recepcion"); };
    pantallas.ventas = [this] { abiertas_ << QStringLiteral("ventas"); };
    pantallas.datos = [this](QWidget* boton) { abiertas_ << QStringLiteral("datos:") + boton->objectName(); };
    pantallas.baseEventos = [this] { abiertas_ << QStringLiteral("eventos"); };
    ventana_ = std::make_unique<MainWindow>(app, pantallas);
    ventana_->show();
    QVERIFY(QTest::qWaitForWindowExposed(ventana_.get()));
}

void MainWindowTest::cleanup()
{
    ventana_.reset();
    ResetApp();
}

void MainWindowTest::captionIconAndBackground()
{
    QCOMPARE(ventana_->windowTitle(),
             QStringLiteral("QUORVANE v. 1.06 - TRAZABILIDAD DE MEDICAMENTOS - OSTRAVEL"));
    QVERIFY(!ventana_->windowIcon().isNull());
    QVERIFY(!(ventana_->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(ventana_->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(!ventana_->centralWidget()->palette().brush(QPalette::Window).texture().isNull());
    QCOMPARE(App().oWnd.data(), ventana_.get());
}

void MainWindowTest::sizeIsRestoredAfterEveryResize()
{
    QCOMPARE(ventana_->size(), QSize(753, 641));
    const QPoint donde = ventana_->pos();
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
    for (int i = 1; i <= 9; ++i) {
        QToolButton* boton = ventana_->Boton(i);
        QCOMPARE(boton->size(), QSize(50, 50));
        QVERIFY(!boton->icon().isNull());
        QCOMPARE(boton->isEnabled(), i >= 8);
        if (i <= 8)
            QVERIFY2(boton->toolTip().contains(titulos.at(i - 1)), qPrintable(boton->toolTip()));
        else
            QVERIFY(boton->toolTip().isEmpty());
    }
    QVERIFY(ventana_->Boton(1)->toolTip().contains(QStringLiteral("Recepción de Productos desde Eslabón Anterior")));
    QTest::mouseClick(ventana_->Boton(1), Qt::LeftButton);
    QVERIFY(abiertas_.isEmpty());

    App().cPassword = QStringLiteral("abc");
    QString clave = QStringLiteral("abc");
    QVERIFY(ventana_->INGRESO(clave));
    for (int i = 1; i <= 9; ++i)
        QVERIFY(ventana_->Boton(i)->isEnabled());
    QTest::mouseClick(ventana_->Boton(1), Qt::LeftButton);
    QTest::mouseClick(ventana_->Boton(4), Qt::LeftButton);
    QTest::mouseClick(ventana_->Boton(7), Qt::LeftButton);
    QTest::mouseClick(ventana_->Boton(2), Qt::LeftButton); // no screen hooked: nothing opens
    QCOMPARE(abiertas_, (QStringList{"recepcion", "ventas", "datos:boton7"}));
}

void MainWindowTest::menuItemsAndLock()
{
    QMenuBar* menu = ventana_->menuBar();
    QVERIFY(!menu->isEnabled());
    QStringList arriba;
    for (QAction* a : menu->actions())
        arriba << a->text();
    QCOMPARE(arriba, (QStringList{"FUNCIONES DE TRAZABILIDAD", "BASES DE DATOS", "MODO DE TRABAJO", "SALIR"}));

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
    for (QAction* a : menu->actions().at(0)->menu()->actions())
        QVERIFY(a->isSeparator() || !a->icon().isNull());
    QAction* produccion = menu->actions().at(2)->menu()->actions().at(1);
    QVERIFY(produccion->isChecked());
    produccion->trigger();
    QVERIFY(produccion->isChecked());

    App().cPassword.clear();
    App().cUsuario = QStringLiteral("u");
    App().cGlnPropio = QStringLiteral("g");
    QString clave;
    // An empty stored password accepts an empty key; the warning box is covered by the login test.
    QTimer::singleShot(0, [] {
        if (QWidget* caja = QApplication::activeModalWidget())
            caja->close();
    });
    QVERIFY(ventana_->INGRESO(clave));
    QVERIFY(menu->isEnabled());
    menu->actions().at(1)->menu()->actions().at(2)->trigger();
    QCOMPARE(abiertas_, QStringList{"eventos"});
}

void MainWindowTest::loginStripAndStatusBar()
{
    QLabel* prompt = ventana_->Prompt();
    QCOMPARE(prompt->text(), QStringLiteral(" INGRESE SU CLAVE "));
    QCOMPARE(prompt->size(), QSize(148, 15));
    QCOMPARE(prompt->palette().color(QPalette::Window), QColor(3, 144, 203));
    QCOMPARE(prompt->palette().color(QPalette::WindowText), QColor(255, 255, 255));
    QVERIFY(prompt->isVisible());
    QLineEdit* campo = ventana_->CampoClave();
    QCOMPARE(campo->geometry(), QRect(53, 18, 150, 30));
    QCOMPARE(campo->echoMode(), QLineEdit::Password);
    QCOMPARE(campo->maxLength(), 15);
    QVERIFY(campo->isVisible() && campo->isEnabled());
    QCOMPARE(App().oEdit.data(), campo);
    QCOMPARE(App().oLabel.data(), prompt);

    QStatusBar* estado = ventana_->statusBar();
    QVERIFY(estado->isVisible());
    auto* url = estado->findChild<QWidget*>(QStringLiteral("oMsgUrl"));
    QVERIFY(url);
    QCOMPARE(url->width(), 313);
    QCOMPARE(estado->findChild<QLabel*>(QStringLiteral("oMsgUrlTexto"))->text(), App().cUrl);
    const QDateTime ahora = QDateTime::currentDateTime();
    QCOMPARE(estado->findChild<QLabel*>(QStringLiteral("fecha"))->text(), ahora.toString("dd/MM/yy"));
    QVERIFY(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d$")
                .match(estado->findChild<QLabel*>(QStringLiteral("hora"))->text())
                .hasMatch());
}

void MainWindowTest::helpButtonTogglesTheManual()
{
    QVERIFY(ventana_->Boton(8)->isEnabled());
    for (int vuelta = 0; vuelta < 2; ++vuelta) {
        QTest::mouseClick(ventana_->Boton(8), Qt::LeftButton);
        QVERIFY(ventana_->ManualVisible());
        QPdfView* visor = ventana_->VisorManual();
        QVERIFY(visor && visor->isVisible());
        QCOMPARE(visor->document()->status(), QPdfDocument::Status::Ready);
        QCOMPARE(visor->document()->pageCount(), 2);
        QCOMPARE(visor->pageNavigator()->currentPage(), 0);
        QCOMPARE(visor->geometry().right(), ventana_->centralWidget()->width() - 1);
        QCOMPARE(visor->height(), ventana_->centralWidget()->height());
        QCOMPARE(App().oActiveX.data(), visor);
        QTest::mouseClick(ventana_->Boton(8), Qt::LeftButton);
        QVERIFY(!ventana_->ManualVisible());
        QVERIFY(!ventana_->VisorManual());
    }
}

void MainWindowTest::doubleClickClosesOnlyAShownManual()
{
    QTest::mouseDClick(ventana_->centralWidget(), Qt::LeftButton, {}, QPoint(400, 300));
    QVERIFY(!ventana_->ManualVisible());
    QVERIFY(ventana_->isVisible());
    QTest::mouseClick(ventana_->Boton(8), Qt::LeftButton);
    QVERIFY(ventana_->ManualVisible());
    QTest::mouseDClick(ventana_->VisorManual()->viewport(), Qt::LeftButton, {}, QPoint(100, 100));
    QVERIFY(!ventana_->ManualVisible());
    QTest::mouseClick(ventana_->Boton(8), Qt::LeftButton);
    QTest::mouseDClick(ventana_->centralWidget(), Qt::LeftButton, {}, QPoint(20, 560));
    QVERIFY(!ventana_->ManualVisible());
}

void MainWindowTest::closeIsRefusedWhileEscIsHeld()
{
    QTest::keyPress(ventana_.get(), Qt::Key_Escape);
    QVERIFY(!ventana_->close());
    QVERIFY(ventana_->isVisible());
    QTest::keyRelease(ventana_.get(), Qt::Key_Escape);
    QVERIFY(ventana_->close());
    QVERIFY(!ventana_->isVisible());
}

void MainWindowTest::screenshot()
{
    const QString destino = qEnvironmentVariable("QV_SCREENSHOT");
    if (destino.isEmpty())
        QSKIP("set QV_SCREENSHOT to a .png path to save the main window");
    QVERIFY(ventana_->grab().save(destino));
}

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    MainWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindow.moc"
