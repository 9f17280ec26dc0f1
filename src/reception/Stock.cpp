/*
 * Runs the stock look-up screen "stock": a scan field, a field holding the cut GTIN, a grid, a
 * count label, a meter and Buscar/Salir. Checking the scan field runs tracing::CortaGtin, which
 * fills cCod_ from cGtin_ and is handed both buttons. Buscar clears the list and runs ObtenerStock
 * for cCod_ behind a busy screen, then returns to the first row. ConstruyeControles fills
 * pantalla_ (ConsultaPantalla) and also points the app-wide dialog, list, meter and label at these
 * controls.
 */
#include "reception/Stock.h"

#include "kit/Busy.h"
#include "kit/Controls.h"
#include "kit/Dialog.h"
#include "kit/EntryField.h"
#include "reception/FilaStock.h"
#include "reception/ObtenerStock.h"
#include "reception/RecepcionTextos.h"
#include "tracing/CortaGtin.h"

#include <QAbstractButton>
#include <QDir>

namespace reception {

namespace {

// Dialog control ids, looked up in the dialog by number.
enum Control {
    kLogo = 4001,
    kGrid = 4002,
    kGtin = 4003,
    kCuenta = 4006,
    kSalir = 4008,
    kCodigo = 4009,
    kBuscar = 4010,
    kMedidor = 4013,
};

class PantallaStock {
public:
    // The options give the pause between stock queries and the meter's frame.
    explicit PantallaStock(const OpcionesConsultas& opciones)
    {
        pantalla_.pausa = opciones.pausaStock;
        pantalla_.medidor.SetFrame(opciones.cuadroMedidor);
    }
    bool Ejecuta();

private:
    void ConstruyeControles(kit::Dialog& dlg);
    void Busca();

    ConsultaPantalla pantalla_;
    QString cGtin_ = QString(50, QLatin1Char(' '));
    QString cCod_;
};

void PantallaStock::ConstruyeControles(kit::Dialog& dlg)
{
    shell::AppState& app = shell::App();
    kit::SetBitmap(dlg.Label(kLogo), QStringLiteral("logo"));
    QLabel* cuenta = dlg.Label(kCuenta);
    cuenta->setText(QStringLiteral("0"));
    kit::SetColors(cuenta, Qt::black, Qt::white);

    QAbstractButton* buscar = dlg.Button(kBuscar);
    QAbstractButton* salir = dlg.Button(kSalir);
    buscar->setFont(app.oFontBold);
    buscar->setEnabled(false);

    kit::EntryField* codigo = dlg.Field(kCodigo);
    codigo->SetWidth(50);
    codigo->BindText(cGtin_);
    codigo->SetCheck([this, buscar, salir] { return tracing::CortaGtin(cGtin_, cCod_, buscar, salir); });
    kit::SetBalloonTip(codigo, QString::fromUtf8(kAyudaEscaneo), QString::fromLatin1(kTituloAyudaEscaneo));
    kit::EntryField* gtin = dlg.Field(kGtin);
    gtin->BindText(cCod_);
    gtin->SetColors(QColor(255, 0, 0), QColor());
    gtin->setFont(app.oFontBold);

    // The model is parented to the dialog window, so it is freed when that window goes. The app's
    // aStock starts as the model's blank row.
    auto* modelo = new kit::ListArrayModel(ColumnasStock(), dlg.Window());
    modelo->setBlankRow();
    kit::ListControl* grid = NuevoListado(modelo);
    dlg.Replace(kGrid, grid);

    QProgressBar* medidor = dlg.Meter(kMedidor);
    // The meter runs from 0 to 30.
    medidor->setRange(0, 30);
    medidor->setValue(0);
    pantalla_.listado = grid;
    pantalla_.modelo = modelo;
    pantalla_.medidor.SetBar(medidor);
    pantalla_.cuenta = cuenta;
    // Holds the dialog by reference; it is valid only while the dialog of Ejecuta exists.
    pantalla_.refresca = [&dlg] { dlg.Update(); };
    pantalla_.carpetaCopias = QDir::currentPath();

    app.aStock = {modelo->blankRow()};
    app.oDlg = dlg.Window();
    app.oListado = grid;
    app.oMeter = medidor;
    app.oLabel = cuenta;

    dlg.OnClick(kBuscar, [this] { Busca(); });
    dlg.OnClick(kSalir, [&dlg] { dlg.Close(0); });
}

// The list is emptied and redrawn before the query, so the old results are gone while the busy
// screen shows.
void PantallaStock::Busca()
{
    ListaVacia(pantalla_);
    pantalla_.listado->goTop();
    pantalla_.listado->viewport()->update();
    {
        kit::BusyScreen ocupada(pantalla_.listado);
        ObtenerStock(pantalla_, cCod_);
    }
    ListaAlPrincipio(pantalla_);
}

bool PantallaStock::Ejecuta()
{
    kit::Dialog dlg(QStringLiteral("stock"), shell::App().oWnd);
    ConstruyeControles(dlg);
    dlg.Run(kit::Placement::MainWindowOffset);
    return true;
}

} // namespace

bool Stock(const OpcionesConsultas& opciones)
{
    PantallaStock pantalla(opciones);
    return pantalla.Ejecuta();
}

} // namespace reception
