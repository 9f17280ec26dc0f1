/*
 * Runs the history screen. FiltrosIniciales resets the shared filters, and PantallaHistorico
 * builds the dialog with the filter fields, state combo, grid, bar and buttons, then runs it
 * modally. Busca passes the chosen state code to ObtenerHistorico, and Cancela passes the selected
 * row's ids to tracing::CancelaTrans. The list, bar, count label and callbacks live in pantalla_,
 * which the query functions read and fill.
 */
#include "reception/CancelarTransacciones.h"

#include "kit/Busy.h"
#include "kit/Controls.h"
#include "kit/Dialog.h"
#include "kit/EntryField.h"
#include "kit/ListArrayModel.h"
#include "kit/ListControl.h"
#include "platform/Clock.h"
#include "reception/FilaHistorico.h"
#include "reception/ObtenerHistorico.h"
#include "reports/RptTraza.h"
#include "tracing/CancelaTrans.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>

namespace reception {

namespace {

// Control ids of the dialog's items, looked up through the dialog's Field, Label, Button, Combo
// and Meter, or replaced by the grid.
enum Control {
    kLogo = 4001,
    kGrid = 4002,
    kIrPrincipio = 4003,
    kIrFinal = 4004,
    kCancelar = 4005,
    kEstado = 4006,
    kImprimir = 4007,
    kFechaDesde = 4009,
    kBuscar = 4010,
    kSalir = 4011,
    kMedidor = 4012,
    kCuenta = 4014,
    kLimpiar = 4016,
    kEstados = 4018,
    kFechaHasta = 4022,
    kTransaccion = 4025,
    kGtin = 4027,
    kFactura = 4029,
    kSerie = 4031,
    kRemito = 4033,
};

void FiltrosIniciales(shell::AppState& app)
{
    const QDate hoy = platform::Clock::Today();
    // The dates cover the last seven days up to today.
    app.dFechaD = hoy.addDays(-7);
    app.dFechaH = hoy;
    // Each text filter starts as blanks of its width: 12, 20, 14, 13 and 13 characters.
    app.n_transaccion = QString(12, QLatin1Char(' '));
    app.numero_serial = QString(20, QLatin1Char(' '));
    app.gtin = QString(14, QLatin1Char(' '));
    app.n_factura = QString(13, QLatin1Char(' '));
    app.n_remito = QString(13, QLatin1Char(' '));
}

class PantallaHistorico {
public:
    explicit PantallaHistorico(const OpcionesConsultas& opciones)
    {
        pantalla_.pausa = opciones.pausaHistorico;
        pantalla_.medidor.SetFrame(opciones.cuadroMedidor);
    }
    bool Ejecuta();

private:
    void ConstruyeFiltros(kit::Dialog& dlg);
    void ConstruyeControles(kit::Dialog& dlg);
    void ConectaBotones(kit::Dialog& dlg);
    void Busca();
    void Cancela();

    // Shared with ObtenerHistorico and ImprimeListado; it holds the grid, model, bar, count label
    // and callbacks set up in ConstruyeControles.
    ConsultaPantalla pantalla_;
    // Points at the dialog only while Ejecuta runs it; the button handlers use it.
    kit::Dialog* dlg_ = nullptr;
    kit::ListArrayModel* modelo_ = nullptr;
    // item_ starts as the first item, the "0" one, which matches cEstado_ starting empty.
    QString item_;
    QString cEstado_;
};

void PantallaHistorico::ConstruyeFiltros(kit::Dialog& dlg)
{
    shell::AppState& app = shell::App();
    PoneFiltros(dlg, {
        {kTransaccion, &app.n_transaccion, 0, "999999999999"}, {kGtin, &app.gtin, 0, "99999999999999"},
        {kFactura, &app.n_factura, 13, ""}, {kSerie, &app.numero_serial, 20, ""}, {kRemito, &app.n_remito, 13, ""},
    });
    PoneFechasDesdeHasta(dlg.Field(kFechaDesde), dlg.Field(kFechaHasta), app.dFechaD, app.dFechaH);

    const QStringList items = ItemsEstado();
    item_ = items.first();
    QComboBox* estados = dlg.Combo(kEstados);
    kit::BindChoice(estados, item_, items);
    // cEstado_ follows the combo's choice: "3 Transacciones Confirmadas" gives "3", and the "0"
    // item gives an empty code.
    QObject::connect(estados, &QComboBox::currentIndexChanged, estados,
                     [this, estados](int i) { cEstado_ = EstadoDeItem(estados->itemText(i)); });
}

void PantallaHistorico::ConstruyeControles(kit::Dialog& dlg)
{
    shell::AppState& app = shell::App();
    kit::SetBitmap(dlg.Label(kLogo), QStringLiteral("logo"));
    dlg.Label(kCuenta)->setText(QStringLiteral("0"));
    ConstruyeFiltros(dlg);

    modelo_ = new kit::ListArrayModel(ColumnasHistorico(), dlg.Window());
    // The blank row is the placeholder that the first result fills.
    modelo_->setBlankRow();
    kit::ListControl* grid = NuevoListado(modelo_);
    dlg.Replace(kGrid, grid);
    pantalla_.listado = grid;
    pantalla_.modelo = modelo_;

    QProgressBar* medidor = dlg.Meter(kMedidor);
    medidor->setValue(0);
    pantalla_.medidor.SetBar(medidor);
    pantalla_.cuenta = dlg.Label(kCuenta);
    // Captures the dialog by reference, so it is valid only while Ejecuta's dialog lives.
    pantalla_.refresca = [&dlg] { dlg.Update(); };
    // The copy folder is the current directory as it stands when the screen opens.
    pantalla_.carpetaCopias = QDir::currentPath();

    app.oDlg = dlg.Window();
    app.oListado = grid;
    app.oMeter = medidor;
    app.oLabel = dlg.Label(kCuenta);
}

void PantallaHistorico::ConectaBotones(kit::Dialog& dlg)
{
    const struct {
        int id;
        const char* bitmap;
        const char* tip;
    } imagenes[] = {
        {kIrPrincipio, "b_xtop", "Ir al principio"},
        {kIrFinal, "b_xbottom", "Ir al final"},
        {kLimpiar, "b_xtrash", "Limpia el Listado"},
        {kImprimir, "b_xprint", "Imprimir listado"},
    };
    for (const auto& i : imagenes) {
        kit::SetBitmap(dlg.Button(i.id), QString::fromLatin1(i.bitmap));
        kit::SetBalloonTip(dlg.Button(i.id), QString::fromLatin1(i.tip));
    }
    dlg.OnClick(kIrPrincipio, [this] {
        pantalla_.listado->goTop();
        pantalla_.listado->setFocus();
    });
    dlg.OnClick(kIrFinal, [this] {
        pantalla_.listado->goBottom();
        pantalla_.listado->setFocus();
    });
    // The count text stays as the last query left it.
    dlg.OnClick(kLimpiar, [this] {
        ListaVacia(pantalla_);
        ListaAlPrincipio(pantalla_);
    });
    // The state line carries the chosen item less its number and blank.
    dlg.OnClick(kImprimir, [this] { ImprimeListado(pantalla_, 2, item_.mid(2), dlg_->Window()); });
    dlg.OnClick(kBuscar, [this] { Busca(); });
    dlg.OnClick(kCancelar, [this] { Cancela(); });
    dlg.OnClick(kSalir, [&dlg] { dlg.Close(0); });
}

void PantallaHistorico::Busca()
{
    QLabel* estado = dlg_->Label(kEstado);
    estado->setText(QStringLiteral("Procesando, Aguarde..."));
    {
        // The busy screen ends with this block, before the status text is put back.
        kit::BusyScreen ocupada(dlg_->Window());
        // Its true or false result is not used here.
        ObtenerHistorico(pantalla_, cEstado_);
    }
    estado->setText(QStringLiteral("Estado del Proceso"));
}

// The selected row's global id, GTIN and serial go to the cancellation, which changes no table; the
// row stays as it is until the next search.
void PantallaHistorico::Cancela()
{
    // A negative current row, as when none is selected, becomes row 0.
    const int fila = std::max(pantalla_.listado->currentRow(), 0);
    kit::BusyScreen ocupada(dlg_->Window());
    tracing::CancelaTrans(modelo_->cell(fila, kHistIdGlobal).toString(), modelo_->cell(fila, kHistGtin).toString(),
                          modelo_->cell(fila, kHistSerie).toString());
}

bool PantallaHistorico::Ejecuta()
{
    shell::AppState& app = shell::App();
    FiltrosIniciales(app);

    kit::Dialog dlg(QStringLiteral("cancelatransaccion"), app.oWnd);
    // Set before the controls are built, so the button handlers, which run inside Run, find the
    // dialog.
    dlg_ = &dlg;
    ConstruyeControles(dlg);
    ConectaBotones(dlg);
    dlg.Run(kit::Placement::MainWindowOffset);
    // Cleared once the modal run ends, since the dialog goes out of scope.
    dlg_ = nullptr;
    return true;
}

} // namespace

QStringList ItemsEstado()
{
    // Each item is padded to 27 characters, and its first character is the state code.
    return {
        QStringLiteral("0 Todas las Transacciones  "), QStringLiteral("1 Transacciones Informadas "),
        QStringLiteral("2 Transacciones Canceladas "), QStringLiteral("3 Transacciones Confirmadas"),
        QStringLiteral("4 Transacciones Alertadas  "), QStringLiteral("5 Transacciones Cargadas   "),
    };
}

QString EstadoDeItem(const QString& item)
{
    // "3 Transacciones Confirmadas" gives "3"; the "0" item gives an empty code, which
    // ValoresHistorico sends as an empty state with no GLN filter.
    return item.startsWith(QLatin1Char('0')) ? QString() : item.left(1);
}

bool CancelarTransacciones(const OpcionesConsultas& opciones)
{
    PantallaHistorico pantalla(opciones);
    return pantalla.Ejecuta();
}

} // namespace reception
