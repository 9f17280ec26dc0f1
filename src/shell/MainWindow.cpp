#include "shell/MainWindow.h"

#include "platform/Clock.h"
#include "platform/Drives.h"
#include "shell/Avisos.h"
#include "shell/Ingreso.h"
#include "shell/Recursos.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>

namespace shell {

namespace {

constexpr int kAnchoBarra = 54;
constexpr int kLadoBoton = 50;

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

void Abre(const std::function<void()>& pantalla)
{
    if (pantalla)
        pantalla();
}

} // namespace

QString TituloVentana(const TVarPub& app)
{
    return QStringLiteral("QUORVANE ") + app.Version + QStringLiteral(" - TRAZABILIDAD DE MEDICAMENTOS - OSTRAVEL");
}

QString RutaManual()
{
    return platform::Drives::FromEnvironment().Local(QStringLiteral(".\\manual\\quorvane.pdf"));
}

MainWindow::MainWindow(AppState& app, Pantallas pantallas, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                              | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , app_(app)
    , pantallas_(std::move(pantallas))
{
    setObjectName(QStringLiteral("oWnd"));
    if (!app_.oApp)
        app_.oApp = std::make_unique<TVarPub>();
    setWindowTitle(TituloVentana(*app_.oApp));
    setWindowIcon(QIcon(Bitmap(QStringLiteral("recicle"))));

    setMenuBar(BUILDMENU(pantallas_, [this] { SalirDelMenu(); }, this));

    cliente_ = new QWidget(this);
    cliente_->setObjectName(QStringLiteral("cliente"));
    cliente_->setAutoFillBackground(true);
    QPalette fondo = cliente_->palette();
    fondo.setBrush(QPalette::Window, app_.oFondo);
    cliente_->setPalette(fondo);
    setCentralWidget(cliente_);

    CreaBarra();
    CreaLogin();
    CreaBarraEstado();
    Bloquea(true);
    resize(kTamanoVentana);
    qApp->installEventFilter(this);
    app_.oWnd = this;
}

MainWindow::~MainWindow()
{
    qApp->removeEventFilter(this);
}

void MainWindow::CreaBarra()
{
    auto* barra = new QWidget(cliente_);
    barra->setObjectName(QStringLiteral("barra"));
    barra->setGeometry(0, 0, kAnchoBarra, 9 * (kLadoBoton + 2) + 4);
    auto* columna = new QVBoxLayout(barra);
    columna->setContentsMargins(2, 2, 2, 2);
    columna->setSpacing(2);
    for (std::size_t i = 0; i < kBotones.size(); ++i) {
        auto* boton = new QToolButton(barra);
        boton->setObjectName(QStringLiteral("boton%1").arg(i + 1));
        boton->setFixedSize(kLadoBoton, kLadoBoton);
        boton->setIconSize(QSize(kLadoBoton - 8, kLadoBoton - 8));
        boton->setIcon(QIcon(Bitmap(QString::fromLatin1(kBotones[i].bitmap))));
        boton->setAutoRaise(true);
        boton->setFocusPolicy(Qt::NoFocus);
        if (kBotones[i].titulo)
            boton->setToolTip(TooltipConTitulo(QString::fromUtf8(kBotones[i].titulo),
                                               QString::fromUtf8(kBotones[i].texto)));
        columna->addWidget(boton);
        botones_[i] = boton;
    }
    connect(botones_[0], &QToolButton::clicked, this, [this] { AbreDesdeBarra(pantallas_.recepcion); });
    connect(botones_[1], &QToolButton::clicked, this, [this] { AbreDesdeBarra(pantallas_.trazaManual); });
    connect(botones_[2], &QToolButton::clicked, this, [this] { AbreDesdeBarra(pantallas_.historico); });
    connect(botones_[3], &QToolButton::clicked, this, [this] { AbreDesdeBarra(pantallas_.ventas); });
    connect(botones_[4], &QToolButton::clicked, this, [this] { AbreDesdeBarra(pantallas_.pendientes); });
    connect(botones_[5], &QToolButton::clicked, this, [this] { AbreDesdeBarra(pantallas_.stock); });
    connect(botones_[6], &QToolButton::clicked, this, [this] {
        if (pantallas_.datos)
            pantallas_.datos(botones_[6]);
    });
    connect(botones_[7], &QToolButton::clicked, this, &MainWindow::Ayuda);
    connect(botones_[8], &QToolButton::clicked, this, [this] {
        Sonido();
        close();
    });
}

void MainWindow::CreaLogin()
{
    prompt_ = new QLabel(QStringLiteral(" INGRESE SU CLAVE "), cliente_);
    prompt_->setObjectName(QStringLiteral("oLabel"));
    prompt_->setFont(app_.oFontBold);
    prompt_->setAutoFillBackground(true);
    QPalette colores = prompt_->palette();
    colores.setColor(QPalette::Window, ColorWindows(13340675));
    colores.setColor(QPalette::WindowText, ColorWindows(16777215));
    prompt_->setPalette(colores);
    prompt_->setGeometry(kAnchoBarra, 0, 148, 15);

    clave_ = new QLineEdit(cliente_);
    clave_->setObjectName(QStringLiteral("oEdit"));
    clave_->setEchoMode(QLineEdit::Password);
    clave_->setMaxLength(kLargoClave);
    clave_->setGeometry(53, 18, 150, 30);
    QAction* llave = clave_->addAction(QIcon(Bitmap(QStringLiteral("b_xkey"))), QLineEdit::TrailingPosition);
    llave->setObjectName(QStringLiteral("oEditKey"));
    connect(llave, &QAction::triggered, this, &MainWindow::ValidaClave);
    connect(clave_, &QLineEdit::returnPressed, this, &MainWindow::ValidaClave);
    clave_->installEventFilter(this);
    app_.oLabel = prompt_;
    app_.oEdit = clave_;
}

void MainWindow::CreaBarraEstado()
{
    auto* estado = new QStatusBar(this);
    estado->setObjectName(QStringLiteral("estado"));
    estado->setSizeGripEnabled(false);

    auto* url = new QWidget(estado);
    url->setObjectName(QStringLiteral("oMsgUrl"));
    url->setFixedWidth(313);
    auto* fila = new QHBoxLayout(url);
    fila->setContentsMargins(2, 0, 2, 0);
    auto* icono = new QLabel(url);
    icono->setPixmap(Bitmap(QStringLiteral("b_xmonitor")).scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    auto* texto = new QLabel(app_.cUrl, url);
    texto->setObjectName(QStringLiteral("oMsgUrlTexto"));
    fila->addWidget(icono);
    fila->addWidget(texto, 1);
    estado->addPermanentWidget(url);

    fecha_ = new QLabel(estado);
    fecha_->setObjectName(QStringLiteral("fecha"));
    fecha_->setStyleSheet(QStringLiteral("color: rgb(255,0,0);"));
    hora_ = new QLabel(estado);
    hora_->setObjectName(QStringLiteral("hora"));
    estado->addPermanentWidget(fecha_);
    estado->addPermanentWidget(hora_);
    ActualizaReloj();
    auto* reloj = new QTimer(this);
    connect(reloj, &QTimer::timeout, this, &MainWindow::ActualizaReloj);
    reloj->start(1000);
    setStatusBar(estado);
    app_.oMsgUrl = url;
}

void MainWindow::ActualizaReloj()
{
    const QDateTime ahora = platform::Clock::Now();
    fecha_->setText(ahora.toString(QStringLiteral("dd/MM/yy")));
    hora_->setText(ahora.toString(QStringLiteral("hh:mm:ss")));
}

void MainWindow::Bloquea(bool bloqueado)
{
    desbloqueado_ = !bloqueado;
    menuBar()->setEnabled(!bloqueado);
    for (int i = 0; i < 7; ++i)
        botones_[static_cast<std::size_t>(i)]->setEnabled(!bloqueado);
}

void MainWindow::AbreDesdeBarra(const std::function<void()>& pantalla)
{
    Sonido();
    Abre(pantalla);
}

void MainWindow::Ayuda()
{
    Sonido();
    if (!lActive_)
        SHOWPDF(lActive_);
    else
        CierraManual();
}

void MainWindow::SalirDelMenu()
{
    Pitido();
    if (CajaSiNo(QStringLiteral("SALE DEL SISTEMA ?"), QStringLiteral("Por favor responda...")))
        close();
    else
        Sonido();
}

void MainWindow::ValidaClave()
{
    if (validando_ || desbloqueado_)
        return;
    validando_ = true;
    QString cKey = clave_->text();
    const bool aceptada = INGRESO(cKey);
    validando_ = false;
    if (!aceptada && clave_->isVisible())
        clave_->setFocus(Qt::OtherFocusReason);
}

bool MainWindow::INGRESO(QString& cKey)
{
    switch (EvaluaIngreso(app_, cKey)) {
    case Ingreso::Cancelado:
        CajaInformacion(textos::kIngresoCancelado, textos::kTituloCancelado);
        close();
        return false;
    case Ingreso::Incorrecta:
        CajaStop(textos::kClaveIncorrecta, textos::kTituloIncorrecta);
        cKey = QString(kLargoClave, QLatin1Char(' '));
        clave_->clear();
        clave_->setFocus(Qt::OtherFocusReason);
        return false;
    case Ingreso::Aceptada:
        break;
    }
    Bloquea(false);
    prompt_->hide();
    clave_->hide();
    clave_->setEnabled(false);
    if (FaltanDatos(app_))
        CajaAlerta(textos::kFaltanDatos, textos::kTituloFaltanDatos);
    return true;
}

QRect MainWindow::AreaCliente() const
{
    return QRect(kAnchoBarra, 0, cliente_->width() - kAnchoBarra, cliente_->height());
}

void MainWindow::SHOWPDF(bool& lActive)
{
    lActive = true;
    documento_ = new QPdfDocument(this);
    auto* visor = new QPdfView(cliente_);
    visor->setObjectName(QStringLiteral("oActiveX"));
    visor->setDocument(documento_);
    visor->setPageMode(QPdfView::PageMode::MultiPage);
    visor->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    documento_->load(RutaManual());
    visor->pageNavigator()->jump(0, {});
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
    cliente_->update();
}

QPdfView* MainWindow::VisorManual() const
{
    return visor_;
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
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
    if (centrada_)
        return;
    centrada_ = true;
    if (const QScreen* pantalla = screen()) {
        QRect marco = frameGeometry();
        marco.moveCenter(pantalla->availableGeometry().center());
        move(marco.topLeft());
    }
    if (clave_->isVisible())
        clave_->setFocus(Qt::OtherFocusReason);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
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
        if (tecla->key() == Qt::Key_Escape && !tecla->isAutoRepeat())
            escPulsada_ = event->type() == QEvent::KeyPress;
        break;
    }
    case QEvent::FocusOut:
        if (watched == clave_) {
            const auto razon = static_cast<QFocusEvent*>(event)->reason();
            if (razon == Qt::TabFocusReason || razon == Qt::BacktabFocusReason || razon == Qt::MouseFocusReason)
                QTimer::singleShot(0, this, &MainWindow::ValidaClave);
        }
        break;
    case QEvent::MouseButtonDblClick:
        if (visor_ && watched == visor_->viewport()) {
            CierraManual();
            return true;
        }
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

QMenuBar* BUILDMENU(const Pantallas& pantallas, const std::function<void()>& salir, QWidget* parent)
{
    auto* barra = new QMenuBar(parent);
    barra->setObjectName(QStringLiteral("oMenu"));
    const auto item = [](QMenu* menu, const char* texto, const char* bitmap, const std::function<void()>& accion) {
        QAction* a = menu->addAction(QIcon(Bitmap(QString::fromLatin1(bitmap))), QString::fromUtf8(texto));
        QObject::connect(a, &QAction::triggered, menu, [accion] { Abre(accion); });
        return a;
    };

    QMenu* funciones = barra->addMenu(QStringLiteral("FUNCIONES DE TRAZABILIDAD"));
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

    QMenu* bases = barra->addMenu(QStringLiteral("BASES DE DATOS"));
    item(bases, "BASE DE DATOS DE GLNS DE ORIGEN", "b_xbrowse", pantallas.baseGlns);
    bases->addSeparator();
    item(bases, "BASE DE DATOS DE EVENTOS DE TRAZA", "b_xbrowse", pantallas.baseEventos);

    QMenu* modo = barra->addMenu(QStringLiteral("MODO DE TRABAJO"));
    modo->addAction(QStringLiteral("Prueba"));
    QAction* produccion = modo->addAction(QStringLiteral("Produccion"));
    produccion->setCheckable(true);
    produccion->setChecked(true);
    QObject::connect(produccion, &QAction::triggered, produccion, [produccion] { produccion->setChecked(true); });

    QAction* fin = barra->addAction(QStringLiteral("SALIR"));
    fin->setObjectName(QStringLiteral("salir"));
    QObject::connect(fin, &QAction::triggered, barra, [salir] { salir(); });
    return barra;
}

} // namespace shell
