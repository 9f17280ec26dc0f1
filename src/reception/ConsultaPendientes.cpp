/*
 * Builds and runs the pending-transactions query dialog. Ejecuta resets the shared filters in
 * shell::App(), builds the controls and wires the buttons, then runs the dialog; dlg_ points at
 * that dialog only while Run lasts. Search and page buttons empty the list and call
 * ObtenerPendientes with opcion_ and nPags_. Accept passes the whole screen state to
 * ProcesaTransacciones. In the grid, a hand-set tick on one check column clears the other. When
 * the dialog ends, every open table is closed.
 */
#include "reception/ConsultaPendientes.h"

#include "kit/Busy.h"
#include "kit/Controls.h"
#include "kit/Dialog.h"
#include "kit/EntryField.h"
#include "kit/Guarded.h"
#include "kit/ListArrayModel.h"
#include "kit/ListControl.h"
#include "kit/MessageBoxes.h"
#include "kit/Sound.h"
#include "platform/Clock.h"
#include "reception/FilaPendiente.h"
#include "reception/ObtenerPendientes.h"
#include "reception/ProcesaTransacciones.h"
#include "reports/RptTraza.h"
#include "shell/Glns.h"
#include "tables/Session.h"
#include "tables/TableError.h"
#include "tracing/VentasTextos.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>

namespace reception {

namespace {

// The dialog's control ids, as dlg.Field, Button, Label, Combo and Meter look them up.
enum Control {
    kLogo = 4001,
    kGrid = 4002,
    kIrPrincipio = 4003,
    kIrFinal = 4004,
    kAceptar = 4005,
    kEstado = 4006,
    kImprimir = 4007,
    kMarcarTodas = 4008,
    kFechaDesde = 4009,
    kBuscar = 4010,
    kSalir = 4011,
    kMedidor = 4012,
    kCuenta = 4014,
    kLimpiar = 4016,
    kModo = 4017,
    kOrigenes = 4018,
    kFechaHasta = 4022,
    kTransaccion = 4025,
    kGtin = 4027,
    kFactura = 4029,
    kSerie = 4031,
    kRemito = 4033,
    kGlnOrigen = 4035,
    kGlnDestino = 4036,
    kOpcion1 = 4039,
    kOpcion2 = 4040,
    kPagina = 4042,
    kPaginas = 4043,
    kPrimeraPagina = 4045,
    kPaginaAnterior = 4046,
    kPaginaSiguiente = 4047,
    kUltimaPagina = 4048,
};

// The status label shows the first text while a search runs and the second after it.
const char kProcesando[] = "Procesando, Aguarde...";
const char kEstadoProceso[] = "Estado del Proceso";

// The filters' start values at every opening, whatever another screen left in them.
void FiltrosIniciales(shell::AppState& app)
{
    const QDate hoy = platform::Clock::Today();
    // Blank padding fills each filter to its field width; thirteen blanks in gln_origen is the
    // "any origin" value that EligeOrigen also writes.
    app.gln_origen = QString(13, QLatin1Char(' '));
    // The destination starts as the own GLN, and the date range as the 90 days up to today.
    app.gln_destino = app.cGlnPropio;
    app.dFechaD = hoy.addDays(-90);
    app.dFechaH = hoy;
    app.n_transaccion = QString(12, QLatin1Char(' '));
    app.gtin = QString(14, QLatin1Char(' '));
    app.n_factura = QString(13, QLatin1Char(' '));
    app.numero_serial = QString(20, QLatin1Char(' '));
    app.n_remito = QString(13, QLatin1Char(' '));
    app.nPagina = 1;
}

// The bitmap buttons of the screen with their tooltips.
struct Imagen {
    int id;
    const char* bitmap;
    const char* tip;
    const char* tituloTip;
};

const Imagen kImagenes[] = {
    {kIrPrincipio, "b_xtop", "Ir al principio", ""},
    {kIrFinal, "b_xbottom", "Ir al final", ""},
    {kLimpiar, "b_xtrash", "Limpia el Listado", ""},
    {kImprimir, "b_xprint", "Imprimir listado", ""},
    {kMarcarTodas, "b_marcablack", "Marcar/Desmarcar TODAS las Transacciones", "SELECCIONAR"},
    {kPrimeraPagina, "b_xstart", "", ""},
    {kPaginaAnterior, "b_xatras", "", ""},
    {kPaginaSiguiente, "b_xadelante", "", ""},
    {kUltimaPagina, "b_xend", "", ""},
};

// Screen state for one opening. pantalla_ is what the shared query helpers and ObtenerPendientes
// reach; the handlers reach the dialog through dlg_.
class PantallaPendientes {
public:
    explicit PantallaPendientes(const OpcionesConsultas& opciones)
    {
        // The pause after a query and the meter frame come from the options, so tests can set both
        // to 0.
        pantalla_.pausa = opciones.pausaPendientes;
        pantalla_.medidor.SetFrame(opciones.cuadroMedidor);
    }
    bool Ejecuta();

private:
    static QStringList Origenes();
    void ConstruyeGrid(kit::Dialog& dlg);
    void ConstruyeFiltros(kit::Dialog& dlg);
    void ConstruyeControles(kit::Dialog& dlg);
    void ConectaBotones(kit::Dialog& dlg);
    void EligeOrigen(int indice, const QString& elegido);
    void Busca();
    void VaAPagina(int pagina);
    void Consulta();
    void Limpia();
    void MarcaTodas();
    void DobleClic(int fila, int columna);
    void AlCambiarCelda(int fila, int columna);

    ConsultaPantalla pantalla_;
    kit::Dialog* dlg_ = nullptr;
    kit::ListArrayModel* modelo_ = nullptr;
    // Bound to the origins combo.
    QString origen_;
    // Bound to the two radio buttons; the search and page moves pass it to ObtenerPendientes.
    int opcion_ = 1;
    // The current page and the page count are bound to the two page fields. nPags_ is passed to
    // ObtenerPendientes on each query.
    int nPag_ = 1;
    int nPags_ = 1;
    // The state of the mark-all toggle; it flips on each press.
    bool marcaTodas_ = false;
};

// The origin GLN choices from the GLN directory, which stays open while the screen is open.
QStringList PantallaPendientes::Origenes()
{
    // The GLN table is reused when it is already open; otherwise it is opened shared.
    tables::Session& areas = shell::App().tablas;
    try {
        tables::Table* glns = areas.Find(shell::kTablaGlns);
        if (!glns)
            glns = areas.Open(QString::fromLatin1(shell::kTablaGlns), tables::OpenMode::Shared);
        if (glns)
            return shell::CargaListaGlns(*glns, shell::ListaGln::Pendientes);
    } catch (const tables::TableError& error) {
        // Without the directory the screen still works: the origin GLN is typed.
        kit::ShowAlert(QStringLiteral("NO SE PUDO ABRIR LA TABLA DE GLNS\r\n") + error.message(),
                       QString::fromLatin1(tracing::kTituloError));
    }
    // With no table, the combo gets only the list's first item.
    return {shell::PrimerItemGln(shell::ListaGln::Pendientes)};
}

void PantallaPendientes::ConstruyeGrid(kit::Dialog& dlg)
{
    // The colour rule reads column 7 back through modelo_, which the lambda reaches through this,
    // so it uses the model assigned here.
    modelo_ = new kit::ListArrayModel(
        ColumnasPendiente([this](int fila) { return modelo_->cell(fila, kPendMedicamento).toString(); }), dlg.Window());
    modelo_->setBlankRow();
    kit::ListControl* grid = NuevoListado(modelo_);
    // The new list replaces the dialog's own control at kGrid.
    dlg.Replace(kGrid, grid);
    grid->setDoubleClickAction([this](int fila, int columna) { DobleClic(fila, columna); });
    QObject::connect(grid, &kit::ListControl::cellChanged, grid,
                     [this](int fila, int columna) { AlCambiarCelda(fila, columna); });
    // These are the pointers the shared helpers test before acting.
    pantalla_.listado = grid;
    pantalla_.modelo = modelo_;
}

void PantallaPendientes::ConstruyeFiltros(kit::Dialog& dlg)
{
    shell::AppState& app = shell::App();
    // Each filter is bound to its shell::App() field. The transaction and GTIN fields take
    // all-digit pictures of 12 and 14 places; the others take a width.
    PoneFiltros(dlg, {
        {kGlnOrigen, &app.gln_origen, 13, ""},   {kGlnDestino, &app.gln_destino, 0, ""},
        {kTransaccion, &app.n_transaccion, 0, "999999999999"}, {kGtin, &app.gtin, 0, "99999999999999"},
        {kFactura, &app.n_factura, 13, ""},      {kSerie, &app.numero_serial, 20, ""},
        {kRemito, &app.n_remito, 13, ""},
    });
    for (int id : {kGlnOrigen, kGlnDestino})
        dlg.Field(id)->setFont(app.oFontBold);
    dlg.Field(kGlnOrigen)->SetColors(QColor(0, 0, 255), Qt::white);
    dlg.Field(kGlnDestino)->SetColors(QColor(255, 0, 0), Qt::white);
    PoneFechasDesdeHasta(dlg.Field(kFechaDesde), dlg.Field(kFechaHasta), app.dFechaD, app.dFechaH);

    QComboBox* origenes = dlg.Combo(kOrigenes);
    kit::BindChoice(origenes, origen_, Origenes());
    // Each change of choice rewrites gln_origen through EligeOrigen.
    QObject::connect(origenes, &QComboBox::currentIndexChanged, origenes,
                     [this, origenes](int i) { EligeOrigen(i, origenes->itemText(i)); });
    kit::BindRadios({dlg.Button(kOpcion1), dlg.Button(kOpcion2)}, opcion_);
}

void PantallaPendientes::ConstruyeControles(kit::Dialog& dlg)
{
    shell::AppState& app = shell::App();
    kit::SetBitmap(dlg.Label(kLogo), QStringLiteral("logo"));
    QLabel* modo = dlg.Label(kModo);
    modo->setText(QStringLiteral("MODO:PRODUCCION"));
    modo->setFont(app.oFontBold);
    kit::SetColors(modo, QColor(3, 144, 203), QColor(), true);
    dlg.Label(kCuenta)->setText(QStringLiteral("00000"));

    kit::EntryField* pagina = dlg.Field(kPagina);
    pagina->SetPicture(QStringLiteral("99"));
    pagina->BindNumber(nPag_);
    kit::EntryField* paginas = dlg.Field(kPaginas);
    paginas->SetPicture(QStringLiteral("99"));
    paginas->BindNumber(nPags_);
    // Read-only: only a query changes the page count.
    paginas->setReadOnly(true);
    paginas->SetColors(QColor(255, 0, 0), Qt::white);
    for (kit::EntryField* campo : {pagina, paginas})
        campo->setFont(app.oFontBold);

    // The grid must exist before the lines below, since app.oListado reads pantalla_.listado,
    // which ConstruyeGrid sets.
    ConstruyeFiltros(dlg);
    ConstruyeGrid(dlg);

    QProgressBar* medidor = dlg.Meter(kMedidor);
    medidor->setValue(0);
    pantalla_.medidor.SetBar(medidor);
    pantalla_.cuenta = dlg.Label(kCuenta);
    // The dialog is captured by reference, so refresca can run only while Ejecuta's dialog exists.
    pantalla_.refresca = [&dlg] { dlg.Update(); };
    // Request and reply copies go to the folder that is current when the screen is built.
    pantalla_.carpetaCopias = QDir::currentPath();

    app.oDlg = dlg.Window();
    app.oListado = pantalla_.listado.data();
    app.oMeter = medidor;
}

void PantallaPendientes::ConectaBotones(kit::Dialog& dlg)
{
    for (const Imagen& i : kImagenes) {
        QAbstractButton* boton = dlg.Button(i.id);
        kit::SetBitmap(boton, QString::fromLatin1(i.bitmap));
        if (*i.tip)
            kit::SetBalloonTip(boton, QString::fromUtf8(i.tip), QString::fromUtf8(i.tituloTip));
    }
    kit::SetBalloonTip(dlg.Button(kBuscar),
                       QStringLiteral("Busca en ANMAT todas las transacciones pendientes que cumplan con los "
                                      "criterios de busqueda ingresados"));
    kit::SetBalloonTip(dlg.Button(kAceptar), QStringLiteral("Aceptar Todas las Transacciones Marcadas"));

    dlg.OnClick(kIrPrincipio, [this] {
        pantalla_.listado->goTop();
        pantalla_.listado->setFocus();
    });
    dlg.OnClick(kIrFinal, [this] {
        pantalla_.listado->goBottom();
        pantalla_.listado->setFocus();
    });
    dlg.OnClick(kLimpiar, [this] { Limpia(); });
    dlg.OnClick(kImprimir, [this] { ImprimeListado(pantalla_, 1, {}, dlg_->Window()); });
    dlg.OnClick(kMarcarTodas, [this] { MarcaTodas(); });
    dlg.OnClick(kBuscar, [this] { Busca(); });
    dlg.OnClick(kAceptar, [this] {
        kit::BusyScreen ocupada(dlg_->Window());
        ProcesaTransacciones(pantalla_);
    });
    dlg.OnClick(kPrimeraPagina, [this] { VaAPagina(1); });
    // Back stops at page 1, and forward wraps: page 2 of 3 goes to 3, page 3 of 3 goes to 1.
    dlg.OnClick(kPaginaAnterior, [this] { VaAPagina(std::max(nPag_ - 1, 1)); });
    dlg.OnClick(kPaginaSiguiente, [this] { VaAPagina(nPag_ + 1 > nPags_ ? 1 : nPag_ + 1); });
    dlg.OnClick(kUltimaPagina, [this] { VaAPagina(nPags_); });
    // Close(0) ends dlg.Run in Ejecuta.
    dlg.OnClick(kSalir, [&dlg] { dlg.Close(0); });
}

// "Seleccione GLN de Origen" stands for any origin; another choice gives the GLN it begins with.
void PantallaPendientes::EligeOrigen(int indice, const QString& elegido)
{
    // Index 0, or -1 with nothing chosen, means any origin (13 blanks). Any other item gives its
    // first 13 characters. Update redisplays the bound fields.
    shell::App().gln_origen = indice <= 0 ? QString(13, QLatin1Char(' ')) : elegido.left(13);
    dlg_->Update();
}

void PantallaPendientes::Busca()
{
    QLabel* estado = dlg_->Label(kEstado);
    estado->setText(QString::fromLatin1(kProcesando));
    ListaVacia(pantalla_);
    // Every search restarts at page 1 of 1, so the previous page count is discarded.
    nPag_ = nPags_ = 1;
    shell::App().nPagina = 1;
    dlg_->Update();
    Consulta();
    estado->setText(QString::fromLatin1(kEstadoProceso));
}

void PantallaPendientes::VaAPagina(int pagina)
{
    // No range check happens here; the buttons clamp or wrap the page number first. Refresh shows
    // the new page before the query runs.
    nPag_ = pagina;
    dlg_->Field(kPagina)->Refresh();
    shell::App().nPagina = nPag_;
    ListaVacia(pantalla_);
    Consulta();
}

void PantallaPendientes::Consulta()
{
    // The busy screen lasts until the query returns.
    kit::BusyScreen ocupada(dlg_->Window());
    ObtenerPendientes(pantalla_, opcion_, nPags_);
}

void PantallaPendientes::Limpia()
{
    ListaVacia(pantalla_);
    nPag_ = nPags_ = 1;
    dlg_->Update();
    ListaAlPrincipio(pantalla_);
}

// Column 1 of every row on, or off when it was on; column 2 is left as it is.
void PantallaPendientes::MarcaTodas()
{
    // The first press ticks every row's confirm cell; the next press clears them all.
    marcaTodas_ = !marcaTodas_;
    for (int fila = 0; fila < modelo_->rowCount(); ++fila)
        modelo_->setCell(fila, kPendConfirmar, marcaTodas_);
    // The button's image shows which way the next press goes.
    kit::SetBitmap(dlg_->Button(kMarcarTodas), marcaTodas_ ? QStringLiteral("b_marcared") : QStringLiteral("b_marcablack"));
    ListaAlPrincipio(pantalla_);
}

// A double click ticks a check cell of a row that holds a transaction; on the placeholder row it
// only clicks.
void PantallaPendientes::DobleClic(int fila, int columna)
{
    if (columna != kPendConfirmar && columna != kPendAlertar)
        return;
    kit::Sound();
    // A blank global id marks the placeholder row, which only sounds.
    if (!CeldaVacia(pantalla_, fila, kPendIdGlobal))
        pantalla_.listado->toggleCheck(fila, columna);
}

// Ticked by hand, a row is either confirmed or alerted: the other tick goes.
void PantallaPendientes::AlCambiarCelda(int fila, int columna)
{
    if (columna != kPendConfirmar && columna != kPendAlertar)
        return;
    // e.g. ticking alert on a row that is already confirmed clears its confirm tick.
    const int otra = columna == kPendConfirmar ? kPendAlertar : kPendConfirmar;
    if (modelo_->cell(fila, otra).toBool())
        modelo_->setCell(fila, otra, false);
}

bool PantallaPendientes::Ejecuta()
{
    shell::AppState& app = shell::App();
    // Filters are reset before building, so the bound fields open with the start values.
    FiltrosIniciales(app);

    kit::Dialog dlg(QStringLiteral("consultapendientes"), app.oWnd);
    // Set before building, since the handlers and Update reach the dialog through dlg_.
    dlg_ = &dlg;
    ConstruyeControles(dlg);
    ConectaBotones(dlg);
    dlg.Run(kit::Placement::MainWindowOffset);

    // Cleared once Run ends, because the dialog is a local that is about to go.
    dlg_ = nullptr;
    kit::Guarded([&app] { app.tablas.CloseAll(); });
    // Always true, whatever happened on the screen.
    return true;
}

} // namespace

bool ConsultaPendientes(const OpcionesConsultas& opciones)
{
    PantallaPendientes pantalla(opciones);
    return pantalla.Ejecuta();
}

} // namespace reception
