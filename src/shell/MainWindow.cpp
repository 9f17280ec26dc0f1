/*
 * The main window: a fixed-size frame with the menu, a nine-button bar down the left edge, the key
 * field with its prompt, and a status bar with the service URL and the clock. It starts locked,
 * with the menu and the first seven buttons disabled. INGRESO unlocks it when EvaluaIngreso
 * accepts the key, and it also hides the prompt and the field. The AYUDA button toggles a PDF
 * viewer over the client area, and a double click closes that viewer. An application-wide event
 * filter tracks Escape, sends Enter in the key field to the check and keeps the bar at the
 * client's height.
 */
#include "shell/MainWindow.h"

#include "kit/ButtonBar.h"
#include "kit/Controls.h"
#include "kit/Guarded.h"
#include "kit/EntryField.h"
#include "kit/MessageBoxes.h"
#include "kit/ResourceLibrary.h"
#include "kit/Sound.h"
#include "kit/StatusBar.h"
#include "platform/Drives.h"
#include "shell/Ingreso.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLinearGradient>
#include <QMenuBar>
#include <QMetaEnum>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QToolButton>

namespace shell {

namespace {

// Bar width and button side, in pixels.
constexpr int kAnchoBarra = 50;
constexpr int kLadoBoton = 50;

// Bitmap name, caption and tooltip of one bar button; a null caption or tooltip becomes an empty
// text.
struct BotonBarra {
    const char* bitmap;
    const char* titulo;
    const char* texto;
};

// Top to bottom; the last one has no tooltip.
constexpr std::array<BotonBarra, 9> kBotones{{
    {"proveedor", "RECEPCION", "Recepción de Productos desde Eslabón Anterior"},
    {"people", "TRAZA MANUAL", "Efectuar Operaciones de Trazabilidad en Forma Individual"},
    {"task", "CONSULTA y CANCELACIONES",
     "Permite Consultar y Cancelar Transacciones de Cualquier Tipo Efectuadas con Anterioridad"},
    {"afuera", "VENTAS", "Traza todas las Ventas Acumuladas en Meldorix desde la ultima traza efectuada"},
    {"search", "CONSULTA", "Consulta Transacciones Pendientes"},
    {"b_find", "STOCK", "Consulta Stock de un Producto"},
    {"sistema", "DATOS", "Ingreso de Datos del Usuario"},
    {"help", "AYUDA", "Archivo de ayuda de Quorvane"},
    {"exit", nullptr, nullptr},
}};

// A screen not supplied in Pantallas is an empty function, and its button or menu item then does
// nothing.
void Abre(const std::function<void()>& pantalla)
{
    if (pantalla)
        pantalla();
}

} // namespace

QString TituloVentana(const TVarPub& app)
{
    // Version comes from the TVarPub object, which the constructor creates when AppState has none.
    return QStringLiteral("QUORVANE ") + app.Version + QStringLiteral(" - TRAZABILIDAD DE MEDICAMENTOS - OSTRAVEL");
}

QString RutaManual()
{
    // The manual's relative path, resolved through the drive mapping read from the environment.
    return platform::Drives::FromEnvironment().Local(QStringLiteral(".\\manual\\quorvane.pdf"));
}

MainWindow::MainWindow(AppState& app, Pantallas pantallas, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                              | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , app_(app)
    , pantallas_(std::move(pantallas))
{
    setObjectName(QStringLiteral("oWnd"));
    // Created before setWindowTitle, which needs its Version.
    if (!app_.oApp)
        app_.oApp = std::make_unique<TVarPub>();
    setWindowTitle(TituloVentana(*app_.oApp));
    setWindowIcon(QIcon(kit::Bitmap(QStringLiteral("recicle"))));

    // The menu's SALIR runs SalirDelMenu, which asks before closing.
    setMenuBar(BUILDMENU(pantallas_, [this] { SalirDelMenu(); }, this));
    // F10 opens the menu, as a bare Alt and Alt with a title's underlined letter do.
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(f10, &QShortcut::activated, this, [this] {
        // Opens the first menu only while the menu bar is enabled, so F10 does nothing before the
        // key is accepted.
        if (menuBar()->isEnabled() && !menuBar()->actions().isEmpty())
            menuBar()->setActiveAction(menuBar()->actions().constFirst());
    });

    cliente_ = new QWidget(this);
    cliente_->setObjectName(QStringLiteral("cliente"));
    cliente_->setAutoFillBackground(true);
    QPalette fondo = cliente_->palette();
    // The brush MAIN loads into app_.oFondo before building this window.
    fondo.setBrush(QPalette::Window, app_.oFondo);
    cliente_->setPalette(fondo);
    setCentralWidget(cliente_);

    // The order matters: Bloquea uses botones_, which CreaBarra fills, and prompt_ and clave_ must
    // exist before the window is shown.
    CreaBarra();
    CreaLogin();
    CreaBarraEstado();
    Bloquea(true);
    kit::SetFixedWindowSize(this, kTamanoVentana);
    // Filters the events of every object in the application, not only this window's; the
    // destructor removes the filter.
    qApp->installEventFilter(this);
    // Published so that the dialogs of other screens take this window as their parent.
    app_.oWnd = this;
}

MainWindow::~MainWindow()
{
    qApp->removeEventFilter(this);
}

void MainWindow::CreaBarra()
{
    auto* barra = new kit::ButtonBar(cliente_, kLadoBoton);
    barra->setObjectName(QStringLiteral("barra"));
    // One action per entry of kBotones, in the same order; the seventh entry hands its own button
    // to the settings screen.
    const std::array<std::function<void()>, 9> acciones{
        [this] { Abre(pantallas_.recepcion); },
        [this] { Abre(pantallas_.trazaManual); },
        [this] { Abre(pantallas_.historico); },
        [this] { Abre(pantallas_.ventas); },
        [this] { Abre(pantallas_.pendientes); },
        [this] { Abre(pantallas_.stock); },
        [this] {
            if (pantallas_.datos)
                pantallas_.datos(botones_[6]);
        },
        [this] { Ayuda(); },
        [this] { close(); },
    };
    for (std::size_t i = 0; i < kBotones.size(); ++i) {
        const BotonBarra& b = kBotones[i];
        const QString texto = b.texto ? QString::fromUtf8(b.texto) : QString();
        const QString titulo = b.titulo ? QString::fromUtf8(b.titulo) : QString();
        // The "DATOS" button plays no click; the settings screen's own buttons do.
        const kit::Click click = i == 6 ? kit::Click::Silent : kit::Click::Sound;
        QToolButton* boton = barra->AddButton(QString::fromLatin1(b.bitmap), texto, titulo, acciones[i], click);
        boton->setObjectName(QStringLiteral("boton%1").arg(i + 1));
        // The bar never takes the focus from the login field.
        boton->setFocusPolicy(Qt::NoFocus);
        // botones_ follows the kBotones order, and Bloquea relies on indexes 0 to 6.
        botones_[i] = boton;
    }
    // The bar runs down the whole left edge on a light blue ground of its own.
    QLinearGradient fondo(0, 0, kAnchoBarra, 0);
    fondo.setColorAt(0, QColor(227, 239, 255));
    fondo.setColorAt(1, QColor(175, 208, 247));
    QPalette colores = barra->palette();
    colores.setBrush(QPalette::Window, fondo);
    barra->setPalette(colores);
    barra->setAutoFillBackground(true);
    barra_ = barra;
    ColocaBarra();
}

void MainWindow::ColocaBarra()
{
    if (barra_)
        barra_->setGeometry(0, 0, kAnchoBarra, std::max(cliente_->height(), static_cast<int>(kBotones.size()) * kLadoBoton));
}

void MainWindow::CreaLogin()
{
    prompt_ = new QLabel(QStringLiteral(" INGRESE SU CLAVE "), cliente_);
    prompt_->setObjectName(QStringLiteral("oLabel"));
    prompt_->setFont(app_.oFontBold);
    kit::SetColors(prompt_, kit::ColorFromRgbNumber(16777215), kit::ColorFromRgbNumber(13340675));
    prompt_->setGeometry(kAnchoBarra + 4, 0, 148, 15);

    // Fifteen blanks, the key width; INGRESO resets it the same way after a wrong key.
    cClave_ = QString(kLargoClave, QLatin1Char(' '));
    clave_ = new kit::EntryField(cliente_);
    clave_->setObjectName(QStringLiteral("oEdit"));
    clave_->SetWidth(kLargoClave);
    clave_->BindText(cClave_);
    clave_->SetPassword(true);
    clave_->setGeometry(53, 18, 150, 30);
    // The field's check goes through ValidaClave, which passes at once after unlocking.
    clave_->SetCheck([this] { return ValidaClave(); });
    QAction* llave = clave_->addAction(QIcon(kit::Bitmap(QStringLiteral("b_xkey"))), QLineEdit::TrailingPosition);
    llave->setObjectName(QStringLiteral("oEditKey"));
    // The key icon runs the same check as Enter in the field.
    connect(llave, &QAction::triggered, this, [this] { clave_->RunCheck(); });
    clave_->installEventFilter(this);
    app_.oLabel = prompt_;
    app_.oEdit = clave_;
}

void MainWindow::CreaBarraEstado()
{
    estado_ = new kit::StatusBar(this);
    estado_->setObjectName(QStringLiteral("estado"));
    QLabel* url = estado_->AddItem(app_.cUrl, 313, QStringLiteral("b_xmonitor"));
    url->setObjectName(QStringLiteral("oMsgUrl"));
    estado_->AddDateAndClock();
    setStatusBar(estado_);
    app_.oMsgUrl = url;
}

void MainWindow::Bloquea(bool bloqueado)
{
    desbloqueado_ = !bloqueado;
    menuBar()->setEnabled(!bloqueado);
    // Only the first seven buttons are switched, so AYUDA and the exit button stay usable while
    // the window is locked.
    for (int i = 0; i < 7; ++i)
        botones_[static_cast<std::size_t>(i)]->setEnabled(!bloqueado);
}

void MainWindow::Ayuda()
{
    // The same button opens the manual or closes it.
    if (!lActive_)
        SHOWPDF(lActive_);
    else
        CierraManual();
}

void MainWindow::SalirDelMenu()
{
    kit::Beep();
    if (kit::AskYesNo(QStringLiteral("SALE DEL SISTEMA ?"), QStringLiteral("Por favor responda...")))
        close();
    else
        kit::Sound();
}

bool MainWindow::ValidaClave()
{
    // Once the window is unlocked the check always passes, so INGRESO is not called again.
    return desbloqueado_ || INGRESO(cClave_);
}

bool MainWindow::INGRESO(QString& cKey)
{
    switch (EvaluaIngreso(app_, cKey)) {
    case Ingreso::Cancelado:
        kit::ShowInformation(textos::kIngresoCancelado, textos::kTituloCancelado);
        // The fourth check shows the box first and then closes the window.
        close();
        return false;
    case Ingreso::Incorrecta:
        kit::ShowStop(textos::kClaveIncorrecta, textos::kTituloIncorrecta);
        // The bound string goes back to 15 blanks, and Refresh shows it in the field before the
        // focus returns.
        cKey = QString(kLargoClave, QLatin1Char(' '));
        clave_->Refresh();
        clave_->setFocus(Qt::OtherFocusReason);
        return false;
    case Ingreso::Aceptada:
        break;
    }
    Bloquea(false);
    prompt_->hide();
    clave_->hide();
    // Disabled as well as hidden, so the field can take no focus after unlocking.
    clave_->setEnabled(false);
    if (FaltanDatos(app_))
        kit::ShowAlert(textos::kFaltanDatos, textos::kTituloFaltanDatos);
    return true;
}

QRect MainWindow::AreaCliente() const
{
    // The part of the client area to the right of the bar; the manual viewer covers exactly this
    // rectangle.
    return QRect(kAnchoBarra, 0, cliente_->width() - kAnchoBarra, cliente_->height());
}

void MainWindow::SHOWPDF(bool& lActive)
{
    // The flag is passed in by reference; Ayuda passes lActive_, which CierraManual clears.
    lActive = true;
    // The document and the viewer are created anew on each opening, and CierraManual deletes them.
    documento_ = new QPdfDocument(this);
    auto* visor = new QPdfView(cliente_);
    visor->setObjectName(QStringLiteral("oActiveX"));
    // Reading the manual never takes the focus from the login field.
    visor->setFocusPolicy(Qt::NoFocus);
    visor->setDocument(documento_);
    visor->setPageMode(QPdfView::PageMode::MultiPage);
    visor->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    // A manual that does not load leaves the viewer empty, as the reader control would; the log says why.
    const QString ruta = RutaManual();
    if (const QPdfDocument::Error error = documento_->load(ruta); error != QPdfDocument::Error::None)
        qWarning("Manual %s not loaded: %s", qPrintable(ruta),
                 QMetaEnum::fromType<QPdfDocument::Error>().valueToKey(int(error)));
    // Opens at the first page.
    visor->pageNavigator()->jump(0, {});
    // Double clicks on the viewer's viewport reach eventFilter, which closes the manual.
    visor->viewport()->installEventFilter(this);
    visor->setGeometry(AreaCliente());
    visor->show();
    visor_ = visor;
    app_.oActiveX = visor;
}

void MainWindow::CierraManual()
{
    if (!lActive_)
        return;
    lActive_ = false;
    delete visor_;
    delete documento_;
    documento_ = nullptr;
    // Repaints the background the viewer covered.
    cliente_->update();
}

QPdfView* MainWindow::VisorManual() const
{
    return visor_;
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // Any other size is undone at once; the viewer is refitted only when the window has the fixed
    // size.
    if (size() != kTamanoVentana) {
        resize(kTamanoVentana);
        return;
    }
    if (visor_)
        visor_->setGeometry(AreaCliente());
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Centred on the first show only, so later shows keep the window where it is.
    if (centrada_)
        return;
    centrada_ = true;
    if (const QScreen* pantalla = screen()) {
        QRect marco = frameGeometry();
        marco.moveCenter(pantalla->availableGeometry().center());
        move(marco.topLeft());
    }
    // Focuses the key field only while it is shown, that is before unlocking.
    if (clave_->isVisible())
        clave_->setFocus(Qt::OtherFocusReason);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // A close that arrives while Escape is held down is ignored.
    if (escPulsada_) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void MainWindow::mouseDoubleClickEvent(QMouseEvent* event)
{
    CierraManual();
    QMainWindow::mouseDoubleClickEvent(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* tecla = static_cast<QKeyEvent*>(event);
        // Auto-repeats are skipped, so escPulsada_ stays true from the press until the release.
        if (tecla->key() == Qt::Key_Escape && !tecla->isAutoRepeat())
            escPulsada_ = event->type() == QEvent::KeyPress;
        // Enter in the key field checks the key (there is no other control to move to).
        if (watched == clave_ && event->type() == QEvent::KeyPress
            && (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter)) {
            // Returning true consumes the key, so Enter reaches the field no further.
            clave_->RunCheck();
            return true;
        }
        break;
    }
    case QEvent::Resize:
        // Keeps the bar as tall as the client area whenever the client is resized.
        if (watched == cliente_)
            ColocaBarra();
        break;
    case QEvent::MouseButtonDblClick:
        // Only double clicks on the open viewer's viewport close the manual; other double clicks
        // pass on.
        if (visor_ && watched == visor_->viewport()) {
            CierraManual();
            return true;
        }
        break;
    default:
        break;
    }
    // Every other event goes on to the base filter.
    return QMainWindow::eventFilter(watched, event);
}

QMenuBar* BUILDMENU(const Pantallas& pantallas, const std::function<void()>& salir, QWidget* parent)
{
    auto* barra = new QMenuBar(parent);
    barra->setObjectName(QStringLiteral("oMenu"));
    // Each menu item runs its screen through Abre, so an item whose screen was not supplied does
    // nothing.
    const auto item = [](QMenu* menu, const char* texto, const char* bitmap, const std::function<void()>& accion) {
        return kit::AddMenuItem(menu, QString::fromUtf8(texto), QString::fromLatin1(bitmap), [accion] { Abre(accion); });
    };

    QMenu* funciones = barra->addMenu(QStringLiteral("&FUNCIONES DE TRAZABILIDAD"));
    item(funciones, "RECEPCION DE PRODUCTOS ", "b_xcamion", pantallas.recepcion);
    funciones->addSeparator();
    item(funciones, "TRAZA DE OPERACIONES INDIVIDUALES", "b_xpeople", pantallas.trazaManual);
    funciones->addSeparator();
    item(funciones, "CONSULTA Y CANCELACION DE OPERACIONES", "b_xdelete", pantallas.historico);
    funciones->addSeparator();
    item(funciones, "TRAZA DE TRANSACCIONES DE VENTAS ACUMULADAS", "b_xtransfer", pantallas.ventas);
    funciones->addSeparator();
    item(funciones, "CONSULTAS DE TRANSACCIONES PENDIENTES", "b_search", pantallas.pendientes);
    funciones->addSeparator();
    item(funciones, "CONSULTAR STOCK DE UN PRODUCTO", "b_xlupa", pantallas.stock);

    QMenu* bases = barra->addMenu(QStringLiteral("&BASES DE DATOS"));
    item(bases, "BASE DE DATOS DE GLNS DE ORIGEN", "b_xbrowse", pantallas.baseGlns);
    bases->addSeparator();
    item(bases, "BASE DE DATOS DE EVENTOS DE TRAZA", "b_xbrowse", pantallas.baseEventos);

    QMenu* modo = barra->addMenu(QStringLiteral("&MODO DE TRABAJO"));
    // Prueba has no action connected. Produccion stays checked, because triggering it checks it
    // again instead of unchecking it.
    modo->addAction(QStringLiteral("Prueba"));
    QAction* produccion = modo->addAction(QStringLiteral("Produccion"));
    produccion->setCheckable(true);
    produccion->setChecked(true);
    QObject::connect(produccion, &QAction::triggered, produccion, [produccion] { produccion->setChecked(true); });

    QAction* fin = barra->addAction(QStringLiteral("&SALIR"));
    fin->setObjectName(QStringLiteral("salir"));
    // The exit function runs inside kit::RunHandled under the name "menu: SALIR".
    QObject::connect(fin, &QAction::triggered, barra, [salir] { kit::RunHandled(QStringLiteral("menu: SALIR"), salir); });
    return barra;
}

} // namespace shell
