/*
 * Runs the reception screen "trazarecepcion": a list of packages backed by a ListArrayModel, a
 * scan field, an origin combo, the origin and destination GLN fields, a meter and the action
 * buttons. PantallaRecepcion implements scan::FilasEscaneadas, so scan::GetCodigos reads and fills
 * list rows through it when the scan field is checked. Ejecuta must load the origins before the
 * fields are built, because the combo is filled from them, and must build the list, fields and
 * buttons before handing filas_, lista_ and the meter to pantalla_. The import, look-up, confirm
 * and delete steps all work through pantalla_. Every session table is closed once the dialog ends.
 */
#include "reception/RecibeProductos.h"

#include "kit/Busy.h"
#include "kit/Controls.h"
#include "kit/Dialog.h"
#include "kit/EntryField.h"
#include "kit/ListArrayModel.h"
#include "kit/ListColumn.h"
#include "kit/ListControl.h"
#include "kit/ListLook.h"
#include "kit/MessageBoxes.h"
#include "kit/Sound.h"
#include "reception/ConfirmarTransacciones.h"
#include "reception/FilaRecepcion.h"
#include "reception/ImportarDatos.h"
#include "reception/RecepcionTextos.h"
#include "reception/ObtenerDatos.h"
#include "reports/RptTraza.h"
#include "shell/AppState.h"
#include "shell/ExisteGln.h"
#include "shell/Glns.h"
#include "tables/Session.h"
#include "scan/GetCodigos.h"
#include "scan/ParteCodigo.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>

#include <algorithm>
#include <memory>

namespace reception {

namespace {

// Dialog control ids; each one is looked up in the dialog by this number.
enum Control {
    kLogo = 4001,
    kLista = 4002,
    kIrPrincipio = 4003,
    kIrFinal = 4004,
    kImportar = 4007,
    kSalir = 4008,
    kEscaneo = 4009,
    kConsultar = 4010,
    kTitulo = 4011,
    kResponder = 4012,
    kMedidor = 4013,
    kCampoGlnOrigen = 4016,
    kCampoGlnDestino = 4017,
    kOrigenes = 4018,
    kBorrar = 4022,
    kImprimir = 4024,
    kSiguiente = 4025,
    kLimpiar = 4026,
};

// Width of a GLN, the same as the 13-digit picture of both GLN fields; a blank origin is 13
// spaces.
constexpr int kAnchoGln = 13;
constexpr int kAnchoEscaneo = 50;

// Puts the caret at the first position whenever the field gets the focus.
class CaretAlPrincipio : public QObject {
public:
    using QObject::QObject;
    // The caret is set through a queued call, so it runs after the field has finished handling the
    // focus. Returning false lets the event go on to the field as usual.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn)
            if (auto* campo = qobject_cast<kit::EntryField*>(watched))
                QMetaObject::invokeMethod(campo, [campo] { campo->setCursorPosition(0); }, Qt::QueuedConnection);
        return false;
    }
};

// Owns the list model in modelo_; filas_ is a plain alias of it, used both by the screen and,
// through the overrides, by the scan check.
class PantallaRecepcion : public scan::FilasEscaneadas {
public:
    bool Ejecuta();

    // The list as the scan check sees it.
    int Cuenta() const override { return filas_->rowCount(); }
    // A row is free for a package only when both its GTIN and its serial are blank.
    bool SinPaquete(int fila) const override
    {
        return scan::TextoVacio(filas_->cell(fila, kGtin).toString())
            && scan::TextoVacio(filas_->cell(fila, kNumeroSerial).toString());
    }
    void PonPaquete(int fila, const QString& gtin, const QString& serial) override
    {
        filas_->setCell(fila, kGtin, gtin);
        filas_->setCell(fila, kNumeroSerial, serial);
    }
    void AgregaPaquete(const QString& gtin, const QString& serial) override
    {
        filas_->appendRow(FilaPaquete(gtin, serial));
    }
    // The list is refreshed first so that the row just appended exists in the view. The current
    // cell then moves to that row's serial, and the list takes the focus so the serial can be
    // typed.
    void EditaSerialDeLaUltima() override
    {
        lista_->refresh();
        lista_->viewport()->update();
        lista_->setCurrent(filas_->rowCount() - 1, 0);
        lista_->setCurrent(filas_->rowCount() - 1, kNumeroSerial);
        lista_->setFocus();
    }

private:
    void CargaOrigenes();
    void ConstruyeLista(kit::Dialog& dlg);
    void ConstruyeCampos(kit::Dialog& dlg);
    void ConectaBotones(kit::Dialog& dlg);
    void AlElegirOrigen(int indice);
    void AlDobleClick(int fila, int columna);
    void AlCambiarCelda(int fila, int columna);
    void Limpia();
    void ListaEnfocada();

    QStringList origenes_;
    // Buffer bound to the scan field, 50 blanks wide; its blanks are stripped before the text
    // reaches GetCodigos.
    QString cGtin_ = QString(kAnchoEscaneo, QLatin1Char(' '));
    // Result of the last look-up or confirmation. The enable rule of Responder reads it, so a
    // failed confirmation also disables Responder.
    bool ultimoResultado_ = false;
    std::unique_ptr<kit::ListArrayModel> modelo_;
    kit::ListArrayModel* filas_ = nullptr;
    kit::ListControl* lista_ = nullptr;
    kit::EntryField* campoOrigen_ = nullptr;
    QComboBox* combo_ = nullptr;
    QAbstractButton* consultar_ = nullptr;
    RecepcionPantalla pantalla_;
};

// Reuses the GLN table if the session already has it open, else opens it shared. If it still
// cannot be had, the combo gets only the first reception item.
void PantallaRecepcion::CargaOrigenes()
{
    tables::Session& areas = shell::App().tablas;
    tables::Table* glns = areas.Find(shell::kTablaGlns);
    if (!glns)
        glns = areas.Open(QString::fromLatin1(shell::kTablaGlns), tables::OpenMode::Shared);
    origenes_ = glns ? shell::CargaListaGlns(*glns, shell::ListaGln::Recepcion)
                     : QStringList{shell::PrimerItemGln(shell::ListaGln::Recepcion)};
}

// The code columns keep their widths unless this platform's list font needs more to show a whole
// GTIN, GLN or serial.
void AnchosParaCodigos(QList<kit::ListColumn>& columnas, const QFont& letra)
{
    // Example: if a '0' is 7 px wide in the list font, a GTIN needs 14·7+8 = 106 px, and its
    // column is widened only when its set width is smaller. The columns are indexed by the column
    // constants, so the list from ColumnasRecepcion must hold them at those positions.
    const QFontMetrics medida(letra);
    const int margen = 8;
    const struct {
        int columna;
        int digitos;
    } codigos[] = {{kGtin, 14}, {kNumeroSerial, 20}, {kGlnOrigen, 13}, {kGlnDestino, 13}};
    for (const auto& c : codigos) {
        const int necesario = medida.horizontalAdvance(QString(c.digitos, QLatin1Char('0'))) + margen;
        columnas[c.columna].width = std::max(columnas[c.columna].width, necesario);
    }
}

// The column callback is built before filas_ exists, hence its null check. The placeholder control
// kLista is swapped for a new ListControl, and the list starts from a blank row.
void PantallaRecepcion::ConstruyeLista(kit::Dialog& dlg)
{
    shell::AppState& app = shell::App();
    QList<kit::ListColumn> columnas =
        ColumnasRecepcion([this](int fila) { return filas_ ? filas_->cell(fila, kMedicamento).toString() : QString(); });
    AnchosParaCodigos(columnas, app.oFontList);
    modelo_ = std::make_unique<kit::ListArrayModel>(std::move(columnas));
    filas_ = modelo_.get();
    filas_->setBlankRow();
    lista_ = static_cast<kit::ListControl*>(dlg.Replace(kLista, new kit::ListControl));
    lista_->setModel(filas_);
    kit::SetXBrw(*lista_);
    kit::SetScreenListLook(*lista_, true);
    lista_->setFont(app.oFontList);
    lista_->setDoubleClickAction([this](int fila, int columna) { AlDobleClick(fila, columna); });
    // The list is the connection's context, so the handler is dropped together with the list.
    QObject::connect(lista_, &kit::ListControl::cellChanged, lista_,
                     [this](int fila, int columna) { AlCambiarCelda(fila, columna); });
}

// The scan check reads consultar_ only when it runs. By then ConectaBotones has set it, since
// Ejecuta builds every control before the dialog runs.
void PantallaRecepcion::ConstruyeCampos(kit::Dialog& dlg)
{
    shell::AppState& app = shell::App();
    kit::SetBitmap(dlg.Label(kLogo), QStringLiteral("logo"));
    QLabel* siguiente = dlg.Label(kSiguiente);
    kit::SetBitmap(siguiente, QStringLiteral("next"));
    siguiente->setAttribute(Qt::WA_TranslucentBackground);
    QLabel* titulo = dlg.Label(kTitulo);
    kit::SetColors(titulo, QColor(3, 144, 203), QColor(), true);
    titulo->setFont(app.oFontBold);

    kit::EntryField* escaneo = dlg.Field(kEscaneo);
    escaneo->BindText(cGtin_);
    kit::SetBalloonTip(escaneo, QString::fromUtf8(scan::kAyudaEscaneo), QString::fromLatin1(scan::kTituloAyudaEscaneo));
    escaneo->installEventFilter(new CaretAlPrincipio(escaneo));
    QAbstractButton* salir = dlg.Button(kSalir);
    escaneo->SetCheck([this, escaneo, salir] {
        return scan::GetCodigos(scan::SinBlancos(cGtin_), escaneo, salir, consultar_, *this);
    });

    // The combo is connected only after it is filled and set to index 0, so these first changes do
    // not reach AlElegirOrigen, which needs campoOrigen_ (not yet set).
    QComboBox* combo = combo_ = dlg.Combo(kOrigenes);
    combo->addItems(origenes_);
    combo->setFont(app.oFontList);
    combo->setCurrentIndex(0);
    QObject::connect(combo, &QComboBox::currentIndexChanged, combo, [this](int indice) { AlElegirOrigen(indice); });

    campoOrigen_ = dlg.Field(kCampoGlnOrigen);
    campoOrigen_->BindText(app.cGlnOrigen);
    campoOrigen_->SetPicture(QStringLiteral("9999999999999"));
    campoOrigen_->SetColors(Qt::red, Qt::white);
    campoOrigen_->setFont(app.oFontBold);
    kit::SetBalloonTip(campoOrigen_, QStringLiteral("Si se deja vacío examina TODOS los orígenes"),
                       QStringLiteral("GLN VACIO"));
    // On check, the typed origin must pass shell::ExisteGln against the session tables and the
    // combo.
    campoOrigen_->SetCheck([combo] {
        shell::AppState& estado = shell::App();
        return shell::ExisteGln(estado.tablas, combo, estado.cGlnOrigen);
    });

    kit::EntryField* destino = dlg.Field(kCampoGlnDestino);
    destino->BindText(app.cGlnDestino);
    destino->SetPicture(QStringLiteral("9999999999999"));
    destino->SetColors(QColor(0, 0, 255), Qt::white);
    destino->setFont(app.oFontBold);

    QProgressBar* medidor = dlg.Meter(kMedidor);
    medidor->setValue(0);
    // The meter goes into pantalla_ so the data steps can move it.
    pantalla_.medidor = medidor;
}

void PantallaRecepcion::ConectaBotones(kit::Dialog& dlg)
{
    kit::SetBitmapButtons(dlg, {
        {kIrPrincipio, "b_xtop", QStringLiteral("Ir al principio"), {}},
        {kIrFinal, "b_xbottom", QStringLiteral("Ir al final"), {}},
        {kImportar, "b_xfind", QStringLiteral("Importar Datos Desde Factura de Drogueria"), {}},
        {kImprimir, "b_xprint", QStringLiteral("Imprimir listado"), {}},
        {kLimpiar, "b_xtrash", QStringLiteral("Limpiar los Datos del Listado Actual"), QStringLiteral("LIMPIAR")},
        {kBorrar, "b_xcut",
         QStringLiteral("Elimina del listado la Transaccion Seleccionada\r\nNO SE ELIMINA la Transacción verdadera"),
         QStringLiteral("ELIMINAR REGISTRO")},
    });
    // Consultar stays disabled until an import: Importar enables it, Limpiar disables it again,
    // and BorraRegistro receives it.
    consultar_ = dlg.Button(kConsultar);
    consultar_->setEnabled(false);
    QAbstractButton* importar = dlg.Button(kImportar);

    dlg.OnClick(kIrPrincipio, [this] {
        lista_->goTop();
        lista_->setFocus();
    });
    dlg.OnClick(kIrFinal, [this] {
        lista_->goBottom();
        lista_->setFocus();
    });
    dlg.OnClick(kImportar, [this, importar] {
        consultar_->setEnabled(true);
        MenuBar(2, importar, pantalla_);
    });
    // The reception report of the list's rows as they stand; then the list at its first row.
    dlg.OnClick(kImprimir, [this, &dlg] {
        // The report gets a copy of the rows taken at the moment of the click.
        const QList<kit::ListArrayModel::Row> filas = filas_->rows();
        reports::RptTraza(3, {}, {&filas, nullptr}, dlg.Window());
        ListaEnfocada();
    });
    dlg.OnClick(kLimpiar, [this] { Limpia(); });
    dlg.OnClick(kConsultar, [this] {
        {
            // The busy display lives in its own scope, so it ends before the list is focused
            // again.
            kit::BusyScreen ocupado(lista_);
            ultimoResultado_ = ObtenerDatos(pantalla_);
        }
        ListaEnfocada();
    });
    dlg.OnClick(kResponder, [this] {
        kit::BusyScreen ocupado(lista_);
        ultimoResultado_ = ConfirmarTransacciones(pantalla_);
    });
    dlg.OnClick(kBorrar, [this] { BorraRegistro(pantalla_, lista_->currentRow(), consultar_); });
    dlg.OnClick(kSalir, [&dlg] { dlg.Close(0); });
    // Responder is enabled only while the last look-up or confirmation succeeded.
    dlg.SetEnableRule(kResponder, [this] { return ultimoResultado_; });
}

// Index 0 (or none) leaves the origin blank, which means all origins. Otherwise the text before
// the first blank is zero-padded on the left: "7790001 X" gives "0000007790001". The field is then
// refreshed to show it.
void PantallaRecepcion::AlElegirOrigen(int indice)
{
    QString& origen = shell::App().cGlnOrigen;
    if (indice <= 0) {
        origen = QString(kAnchoGln, QLatin1Char(' '));
    } else {
        const QString entrada = combo_->itemText(indice);
        const qsizetype blanco = entrada.indexOf(QLatin1Char(' '));
        origen = entrada.left(blanco < 0 ? entrada.size() : blanco).rightJustified(kAnchoGln, QLatin1Char('0'));
    }
    campoOrigen_->Refresh();
}

// A double click ticks a check cell only on a row that holds a transaction id.
void PantallaRecepcion::AlDobleClick(int fila, int columna)
{
    if (columna != kConfirmar && columna != kAlertar)
        return;
    if (scan::TextoVacio(filas_->cell(fila, kIdTransaccion).toString())) {
        kit::Sound();
        return;
    }
    lista_->toggleCheck(fila, columna);
}

// A row never gets both ticks from the user: the changed cell clears the other one.
void PantallaRecepcion::AlCambiarCelda(int fila, int columna)
{
    if (columna != kConfirmar && columna != kAlertar)
        return;
    const int otra = columna == kConfirmar ? kAlertar : kConfirmar;
    if (filas_->cell(fila, otra).toBool())
        filas_->setCell(fila, otra, false);
}

// On a yes, the list goes back to a single blank row and Consultar is disabled until the next
// import.
void PantallaRecepcion::Limpia()
{
    if (!kit::AskYesNo(QStringLiteral("LIMPIA LOS DATOS DEL LISTADO ACTUAL ?"), QStringLiteral("Por favor conteste...")))
        return;
    filas_->setBlankRow();
    consultar_->setEnabled(false);
    lista_->goTop();
    ListaEnfocada();
}

void PantallaRecepcion::ListaEnfocada()
{
    ListaAlPrincipio(pantalla_);
}

// The origin starts blank (all origins); the destination is read from the "gln" key of section
// "User" in the ini.
bool PantallaRecepcion::Ejecuta()
{
    shell::AppState& app = shell::App();
    app.cGlnOrigen = QString(kAnchoGln, QLatin1Char(' '));
    app.cGlnDestino = shell::LeeIni(QStringLiteral("User"), QStringLiteral("gln"));
    CargaOrigenes();

    kit::Dialog dlg(QStringLiteral("trazarecepcion"), app.oWnd);
    ConstruyeLista(dlg);
    ConstruyeCampos(dlg);
    ConectaBotones(dlg);
    // pantalla_ can be filled only now, since the list and model exist only after ConstruyeLista.
    pantalla_.filas = filas_;
    pantalla_.listado = lista_;
    pantalla_.carpetaCopias = QDir::currentPath();
    app.oListado = lista_;
    // Blocks until the dialog closes; after that every session table is closed, the GLN table
    // included. Always returns true.
    dlg.Run(kit::Placement::MainWindowOffset);

    app.tablas.CloseAll();
    return true;
}

} // namespace

// Each call builds a fresh screen, so no list or state is carried over from a previous visit.
bool RecibeProductos()
{
    PantallaRecepcion pantalla;
    return pantalla.Ejecuta();
}

} // namespace reception
