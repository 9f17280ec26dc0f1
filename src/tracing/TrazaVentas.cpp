/*
 * Runs the modal sales screen over the MXTRAZA table. TrazaVentas builds a PantallaVentas and
 * calls Ejecuta, which opens the table (from the current drive's meldorix folder or from a file
 * the user picks) and then builds the dialog, its grid and its buttons. The grid reads the table
 * through a ListTableSource and a ListTableModel. The same table, grid, meter and message box are
 * handed to a VentasPantalla for the send, acceptance and cancellation passes, and are also
 * published in AppState. Button handlers move the table's cursor and lock rows directly, so most
 * of them end by re-reading the grid and returning it to the top.
 */
#include "tracing/TrazaVentas.h"

#include "kit/Busy.h"
#include "kit/Controls.h"
#include "kit/Dialog.h"
#include "kit/Guarded.h"
#include "kit/ListControl.h"
#include "kit/ListLook.h"
#include "kit/ListTableModel.h"
#include "kit/ListTableSource.h"
#include "kit/MessageBoxes.h"
#include "kit/Sound.h"
#include "mxtraza/MxTraza.h"
#include "platform/Drives.h"
#include "reports/RptTraza.h"
#include "shell/AppState.h"
#include "tables/Table.h"
#include "tracing/AceptaRechazados.h"
#include "tracing/CancelaTrans.h"
#include "tracing/SendVentas.h"
#include "tracing/VentasPantalla.h"
#include "tracing/VentasTextos.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <memory>

namespace tracing {

namespace mx = mxtraza;

namespace {

// Ids of the dialog's controls, passed to Label, Button, Meter, Replace and OnClick to reach each
// one.
enum Control {
    kLogo = 4001,
    kGrid = 4002,
    kIrPrincipio = 4003,
    kIrFinal = 4004,
    kCuenta = 4006,
    kBuscar = 4007,
    kSalir = 4008,
    kMensaje = 4009,
    kTitulo = 4010,
    kCancelar = 4011,
    kEnviar = 4012,
    kMedidor = 4013,
    kMarcarTodas = 4016,
    kAceptar = 4017,
    kQuitarFiltro = 4018,
    kBorrar = 4022,
    kImprimir = 4024,
};

// Indexes into the list that Columnas builds, in display order: Sel is 0 and Coment is 11, which
// makes 12 columns.
enum Columna { Sel, NroTran, FechaOp, Hora, Gtin, NroSerie, Producto, CodOs, NroAf, NroTick, DError, Coment };

// Shown once by AbreTabla, only when the default path fails to open and before the file dialog
// appears.
const char kAvisoSinArchivo[] =
    "COMO NO SE HA ENCONTRADO EL ARCHIVO \\MELDORIX\\MXTRAZA.DBF NECESARIO PARA   \r\n"
    "REALIZAR ESTE PROCESO, UD. DEBERA UBICARLO MANUALMENTE EN SU DISCO PARA\r\n"
    "PODER CONTINUAR...";

// One run of the screen. It owns the opened table and the grid's source and model for the dialog's
// lifetime, while dlg_ points at the dialog that Ejecuta keeps on its stack only while it runs.
class PantallaVentas {
public:
    explicit PantallaVentas(const OpcionesVentas& opciones) : opciones_(opciones) {}
    bool Ejecuta();

private:
    bool AbreTabla();
    QList<kit::ListColumn> Columnas();
    void ConstruyeGrid(kit::Dialog& dlg);
    void ConstruyeControles(kit::Dialog& dlg);
    void ConectaBotones(kit::Dialog& dlg);
    void AlCambiarFila();
    void RefrescaControles();
    void MarcaTodas();
    void BorraRegistro();
    void QuitaFiltro();
    void Cancela();
    void Imprime();

    OpcionesVentas opciones_;
    std::unique_ptr<tables::Table> tabla_;
    std::unique_ptr<kit::ListTableSource> fuente_;
    std::unique_ptr<kit::ListTableModel> modelo_;
    kit::Dialog* dlg_ = nullptr;
    kit::ListControl* grid_ = nullptr;
    QPlainTextEdit* cajaMensaje_ = nullptr;
    QAbstractButton* botonMarcar_ = nullptr;
    VentasPantalla pantalla_;
    // Result of the last mark-all. It is false before any click, so the first click sets FLAG on.
    bool marcaTodas_ = false;
    // Enable rule of the send button. The acceptance clears it and only QuitaFiltro sets it again.
    bool envioHabilitado_ = true;
    QString mensaje_;
    // Count label text: "00000" until Ejecuta replaces it with the table's record count.
    QString cuenta_ = QStringLiteral("00000");
};

// Opens MXTRAZA shared, first at the current drive's meldorix path mapped through Drives::Local,
// and only if that fails from a file the user picks. Returns false, after a stop box, when nothing
// is picked or the picked file fails too.
bool PantallaVentas::AbreTabla()
{
    const platform::Drives unidades = platform::Drives::FromEnvironment();
    const QString ruta = unidades.Local(QString(unidades.CurrentLetter()) + QStringLiteral(":\\meldorix\\mxtraza"));
    if (kit::Guarded([&] { tabla_ = tables::Table::Open(ruta, tables::OpenMode::Shared); }))
        return true;

    kit::ShowAlert(QString::fromLatin1(kAvisoSinArchivo), QStringLiteral(" SELECCION DE ARCHIVO MXTRAZA.DBF"));
    const QString elegido =
        kit::AskOpenFile(QStringLiteral("Importar Datos de Ventas desde Archivo MXTRAZA.DBF"),
                         QStringLiteral("Archivo de Productos Dispensados (mxtraza.dbf)|mxtraza.dbf|"),
                         QDir::currentPath());
    // An empty path means the file dialog was closed without a choice.
    if (elegido.isEmpty()) {
        kit::ShowStop(QStringLiteral("NO SE HA SELECCIONADO NINGUN ARCHIVO PARA PROCESAR..."), QStringLiteral(" ERROR"));
        return false;
    }
    // The chosen file may be unusable too: say why and end, as with no file.
    try {
        tabla_ = tables::Table::Open(elegido, tables::OpenMode::Shared);
    } catch (const tables::TableError& error) {
        kit::ShowStop(QStringLiteral("NO SE PUDO ABRIR EL ARCHIVO ") + QFileInfo(elegido).fileName()
                          + QStringLiteral("\r\n") + error.message(),
                      QStringLiteral(" ERROR"));
        return false;
    }
    return true;
}

// Builds one column bound to a MXTRAZA field by name. Of the columns below, only NroSerie, CodOs
// and NroAf pass editable as true.
kit::ListColumn Columna(const QString& cabecera, int ancho, const char* campo, bool editable = false)
{
    kit::ListColumn c;
    c.header = cabecera;
    c.width = ancho;
    c.field = QString::fromLatin1(campo);
    c.editable = editable;
    return c;
}

QList<kit::ListColumn> PantallaVentas::Columnas()
{
    // Sized to 12 up front so each slot can be assigned by its Columna index instead of by append
    // order.
    QList<kit::ListColumn> c(12);
    c[Sel] = Columna(QStringLiteral("Sel."), 40, mx::kFlag);
    // The tick is stored in FLAG, the same field that MarcaTodas sets for every row.
    c[Sel].kind = kit::ListCellKind::Check;
    c[Sel].toggleOnClick = true;
    c[NroTran] = Columna(QStringLiteral("Número\r\nTransac."), 70, mx::kNroTran);
    // Paints the transaction number red when the row's ERROR field is true. The record is re-read
    // on each call, and a row with no record number, or whose read fails, stays black.
    c[NroTran].colours = [this](int row) {
        const qint64 recno = modelo_ ? modelo_->recordAt(row) : 0;
        bool error = false;
        if (recno > 0)
            kit::Guarded([&] { error = tabla_->Read(uint32_t(recno)).Get(mx::kError).toBool(); });
        return kit::ListColours{error ? QColor(255, 0, 0) : QColor(Qt::black), QColor()};
    };
    c[FechaOp] = Columna(QStringLiteral("Fecha\r\nDispensa"), 55, mx::kFechaOp);
    c[Hora] = Columna(QStringLiteral("Hora"), 35, mx::kHora);
    c[Gtin] = Columna(QStringLiteral("GTIN"), 90, mx::kGtin);
    c[NroSerie] = Columna(QStringLiteral("Número de\r\nSerie"), 90, mx::kNroSerie, true);
    c[Producto] = Columna(QStringLiteral("Nombre del Medicamento"), 277, mx::kProducto);
    c[CodOs] = Columna(QStringLiteral("Código O.S"), 60, mx::kCodOs, true);
    c[NroAf] = Columna(QStringLiteral("Número\r\nAfiliado"), 100, mx::kNroAf, true);
    c[NroTick] = Columna(QStringLiteral("Número\r\nTicket"), 100, mx::kNroTick);
    c[DError] = Columna(QStringLiteral("Descripcion del Error Producido"), 700, mx::kDError);
    c[Coment] = Columna(QStringLiteral("Comentario"), 700, mx::kComent);
    return c;
}

// Swaps the dialog's placeholder control for the list and binds it to the open table through the
// source and the model. It needs tabla_ already open, and the colour rule in Columnas reads
// modelo_ and tabla_ through this.
void PantallaVentas::ConstruyeGrid(kit::Dialog& dlg)
{
    grid_ = static_cast<kit::ListControl*>(dlg.Replace(kGrid, new kit::ListControl));
    fuente_ = std::make_unique<kit::ListTableSource>(*tabla_);
    modelo_ = std::make_unique<kit::ListTableModel>(*fuente_, Columnas());
    grid_->setModel(modelo_.get());
    kit::SetXBrw(*grid_);
    kit::SetScreenListLook(*grid_, true);
    grid_->setFastEdit(true);
    // On each row change the message box shows the stored message of the new current record.
    QObject::connect(grid_, &kit::ListControl::currentRowChanged, grid_, [this](int) { AlCambiarFila(); });
    // A tick or an edit is stored under the row's lock; the lock goes as soon as the value is written,
    // so that the reporter can record its outcomes in the row.
    QObject::connect(grid_, &kit::ListControl::cellChanged, grid_,
                     [this](int, int) { kit::Guarded([this] { tabla_->UnlockAll(); }); });
}

// Must run after AbreTabla. It points pantalla_ at the open table and the grid, and publishes the
// same widgets in AppState so that code reaching them through shell::App() acts on this screen.
void PantallaVentas::ConstruyeControles(kit::Dialog& dlg)
{
    QLabel* titulo = dlg.Label(kTitulo);
    kit::SetColors(titulo, QColor(192, 0, 0), QColor(), true);
    titulo->setFont(shell::App().oFontBold);
    kit::SetBitmap(dlg.Label(kLogo), QStringLiteral("logo"));

    QLabel* cuenta = dlg.Label(kCuenta);
    kit::SetColors(cuenta, QColor(0, 0, 255), QColor(Qt::white));
    cuenta->setText(cuenta_);

    cajaMensaje_ = dlg.ControlAs<QPlainTextEdit>(kMensaje);
    cajaMensaje_->setPlainText(mensaje_);

    QProgressBar* medidor = dlg.Meter(kMedidor);
    medidor->setValue(0);

    ConstruyeGrid(dlg);

    pantalla_.mxtraza = tabla_.get();
    pantalla_.listado = grid_;
    pantalla_.medidor.SetBar(medidor);
    pantalla_.refrescaControles = [this] { RefrescaControles(); };
    pantalla_.filaCambiada = [this] { AlCambiarFila(); };
    // The wait for a row another program holds comes from the caller's options, not from the
    // default.
    pantalla_.plazoBloqueo = opciones_.plazoBloqueo;
    pantalla_.carpetaCopias = QDir::currentPath();

    shell::AppState& app = shell::App();
    app.oDlg = dlg.Window();
    app.oListado = grid_;
    app.oMeter = medidor;
    app.oLabel = cuenta;
    app.oEdit = cajaMensaje_;
    app.oBtnAux = dlg.Button(kMarcarTodas);
}

void PantallaVentas::ConectaBotones(kit::Dialog& dlg)
{
    kit::SetBitmapButtons(dlg, {
        {kIrPrincipio, "b_xtop", QStringLiteral("Ir al principio"), {}},
        {kIrFinal, "b_xbottom", QStringLiteral("Ir al final"), {}},
        {kBuscar, "b_xfind", QStringLiteral("Botón sin uso actualmente"), {}},
        {kImprimir, "b_xprint", QStringLiteral("Imprimir listado"), {}},
        {kAceptar, "b_xstock",
         QStringLiteral("Proceso que intenta efectuar la aceptación de productos vendidos que hayan sido "
                        "rechazados por falta de aceptación previa"),
         QStringLiteral("     ACEPTACION  ")},
        {kQuitarFiltro, "b_xfilter",
         QStringLiteral("Este proceso Elimina el Filtro aplicado a la Base de Datos de Ventas a trazar"),
         QStringLiteral(" ELIMINACION DE FILTRO ")},
        {kMarcarTodas, "b_marcablack", QStringLiteral("Marcar/Desmarcar TODAS las Transacciones"),
         QStringLiteral("SELECCIONAR")},
        {kCancelar, "b_xundo", QStringLiteral("Cancela la Transacción Seleccionada"), QStringLiteral("CANCELACION")},
        {kBorrar, "b_xcut", QStringLiteral("Elimina la Transaccion Seleccionada"), QStringLiteral("ELIMINAR REGISTRO")},
    });
    // Kept so that MarcaTodas can swap the button's bitmap between the marked and the unmarked
    // state.
    botonMarcar_ = dlg.Button(kMarcarTodas);

    dlg.OnClick(kIrPrincipio, [this] {
        grid_->goTop();
        grid_->setFocus();
    });
    dlg.OnClick(kIrFinal, [this] {
        grid_->goBottom();
        grid_->setFocus();
    });
    dlg.OnClick(kBuscar, [] {});
    dlg.OnClick(kImprimir, [this] { Imprime(); });
    // Capturing the dialog by reference holds because the dialog outlives Run, and this handler
    // only fires during Run.
    dlg.OnClick(kSalir, [&dlg] { dlg.Close(0); });
    // The send stays disabled after an acceptance until QuitaFiltro enables it again.
    // RefreshEnableRules applies that at once, before the long pass starts.
    dlg.OnClick(kAceptar, [this, &dlg] {
        envioHabilitado_ = false;
        dlg.RefreshEnableRules();
        // The busy screen lasts until AceptaRechazados returns, because it is destroyed at the end
        // of this lambda.
        kit::BusyScreen ocupado(grid_);
        AceptaRechazados(pantalla_);
    });
    dlg.OnClick(kQuitarFiltro, [this] { QuitaFiltro(); });
    dlg.OnClick(kMarcarTodas, [this] { MarcaTodas(); });
    dlg.OnClick(kEnviar, [this] {
        kit::BusyScreen ocupado(grid_);
        SendVentas(pantalla_);
    });
    dlg.OnClick(kCancelar, [this] { Cancela(); });
    dlg.OnClick(kBorrar, [this] { BorraRegistro(); });

    // The filter button is usable only while AppState's lFiltro is set. Ejecuta and QuitaFiltro
    // both clear it.
    dlg.SetEnableRule(kQuitarFiltro, [] { return shell::App().lFiltro; });
    dlg.SetEnableRule(kEnviar, [this] { return envioHabilitado_; });
}

// Shows the stored message of the current record. With no messages stored, the box is left as it
// is; a record past the end of the list shows empty (record 3 with two messages gives an empty
// text).
void PantallaVentas::AlCambiarFila()
{
    const QStringList& mensajes = shell::App().aMensajes;
    if (mensajes.isEmpty())
        return;
    mensaje_ = MensajeDe(mensajes, grid_->currentRecord());
    if (cajaMensaje_)
        cajaMensaje_->setPlainText(mensaje_);
}

// Reached by the passes through pantalla_.refrescaControles. It shows mensaje_ again and repaints
// the dialog only while the dialog is running.
void PantallaVentas::RefrescaControles()
{
    if (cajaMensaje_)
        cajaMensaje_->setPlainText(mensaje_);
    if (dlg_)
        dlg_->Update();
}

// Every row the grid can show gets FLAG on (or off when all were marked); a row another program
// holds is left as it was.
void PantallaVentas::MarcaTodas()
{
    tables::Table& t = *tabla_;
    const bool valor = !marcaTodas_;
    // Walks the table's own cursor over every row it yields, which is why the cursor is put back
    // at the top afterwards.
    for (t.GoTop(); !t.Eof(); t.Skip()) {
        // A refused lock is skipped rather than waited for, so a held row keeps its old FLAG
        // value.
        if (t.Lock())
            t.Put(mx::kFlag, valor);
    }
    // Every lock taken in the loop is released at once, after all the writes.
    t.UnlockAll();
    marcaTodas_ = valor;
    kit::SetBitmap(botonMarcar_, marcaTodas_ ? QStringLiteral("b_marcared") : QStringLiteral("b_marcablack"));
    t.GoTop();
    grid_->refresh();
    grid_->goTop();
    grid_->viewport()->update();
}

// Asks first, and a No only beeps. It deletes the grid's current record under its lock, and leaves
// the table untouched when there is no current record or the lock is refused. The grid is re-read
// either way.
void PantallaVentas::BorraRegistro()
{
    if (!kit::AskNoYes(QStringLiteral("ESTA SEGURO DE QUERER BORRAR EL REGISTRO SELECCIONADO ?"),
                       QStringLiteral("Por favor responda..."))) {
        kit::Sound();
        return;
    }
    const qint64 recno = grid_->currentRecord();
    if (recno > 0) {
        tables::Table& t = *tabla_;
        t.GoTo(uint32_t(recno));
        if (t.Lock()) {
            t.Delete();
            t.UnlockAll();
        }
    }
    grid_->refresh();
    grid_->viewport()->update();
    grid_->setFocus();
}

// Clears the table's filter and AppState's flag, enables the send again, and puts the grid on its
// first row and first column.
void PantallaVentas::QuitaFiltro()
{
    envioHabilitado_ = true;
    tabla_->ClearFilter();
    tabla_->GoTop();
    shell::App().lFiltro = false;
    grid_->refresh();
    grid_->goTop();
    grid_->setCurrent(0, 0);
    grid_->viewport()->update();
    grid_->setFocus();
}

void PantallaVentas::Cancela()
{
    // The current row's values as the grid holds them: full field width, trailing blanks kept.
    QString nrotran, gtin, serie;
    const qint64 recno = grid_->currentRecord();
    if (recno > 0) {
        const tables::Record fila = tabla_->Read(uint32_t(recno));
        nrotran = fila.Get(mx::kNroTran).toString();
        gtin = fila.Get(mx::kGtin).toString();
        serie = fila.Get(mx::kNroSerie).toString();
    }
    // The busy screen covers the whole cancellation call. With no current record, CancelaTrans
    // receives three empty strings.
    kit::BusyScreen ocupado(grid_);
    CancelaTrans(nrotran, gtin, serie, 1, &pantalla_);
}

// The sales list report, from the grid's current row to the end of the table; then the table and
// the grid go back to their first row.
void PantallaVentas::Imprime()
{
    // The report starts at the grid's current record, or at the top when the grid has none.
    const qint64 recno = grid_->currentRecord();
    if (recno > 0)
        tabla_->GoTo(uint32_t(recno));
    else
        tabla_->GoTop();
    reports::RptTraza(4, {}, {nullptr, tabla_.get()}, dlg_ ? dlg_->Window() : nullptr);
    tabla_->GoTop();
    grid_->refresh();
    grid_->goTop();
    grid_->viewport()->update();
    grid_->setFocus();
}

// Clears lFiltro before and after the dialog, and clears aMensajes so messages from an earlier run
// do not show against new records.
bool PantallaVentas::Ejecuta()
{
    shell::AppState& app = shell::App();
    app.lFiltro = false;
    if (!AbreTabla())
        return false;

    tabla_->GoTop();
    // Five-digit count label: 42 records show as 00042.
    cuenta_ = TextoCuenta(tabla_->RecCount());
    tabla_->GoTop();
    app.aMensajes.clear();

    kit::Dialog dlg(QStringLiteral("ventas"), app.oWnd);
    dlg_ = &dlg;
    ConstruyeControles(dlg);
    ConectaBotones(dlg);
    // Blocks until the dialog closes. All handlers, and dlg_, are valid only inside this call.
    dlg.Run(kit::Placement::MainWindowOffset);

    dlg_ = nullptr;
    // Released in the reverse order of construction: the model was built over the source, and the
    // source over the table.
    modelo_.reset();
    fuente_.reset();
    tabla_.reset();
    app.lFiltro = false;
    return true;
}

} // namespace

// Each call builds a fresh screen, so nothing in PantallaVentas carries over between runs. Only
// the AppState fields it sets do.
bool TrazaVentas(const OpcionesVentas& opciones)
{
    PantallaVentas pantalla(opciones);
    return pantalla.Ejecuta();
}

} // namespace tracing
