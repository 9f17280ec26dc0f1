/*
 * Runs the manual trace form. FormularioManual resets the application values, reads the GLN and
 * insurer lists from their tables, builds the dialog's fields bound to those values, fills and
 * wires the lists and buttons, then runs the dialog until it closes. A choice in a list writes
 * into the application state and redraws the bound fields; the send button checks GTIN and serial
 * and hands over to SendTransaccionManual, which writes its outcome into the same state. Three
 * event filters keep the scan field ready for the next pack and empty the results once the user
 * moves on after a send.
 */
#include "tracing/TrazaManual.h"

#include "kit/Busy.h"

#include "kit/Controls.h"
#include "kit/Dialog.h"
#include "kit/EntryField.h"
#include "kit/Guarded.h"
#include "kit/MessageBoxes.h"
#include "platform/Clock.h"
#include "service/XmlGet.h"
#include "shell/AppState.h"
#include "shell/ExisteGln.h"
#include "shell/Glns.h"
#include "tables/Session.h"
#include "tables/Table.h"
#include "scan/ExtraeCodigos.h"
#include "tracing/ManualListas.h"
#include "tracing/SendTransaccionManual.h"
#include "scan/ValidaGtin.h"
#include "shell/KitAlert.h"
#include "tracing/VentasTextos.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFontInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>

#include <functional>
#include <utility>

namespace tracing {

namespace {

// Ids of the controls in the "trazamanual" dialog template; each is passed to Field, Button,
// Combo, Label or ControlAs and must match the template.
enum Control {
    kScan = 4002,
    kLogo = 4003,
    kGlnOrigen = 4006,
    kEventos = 4007,
    kGlnDestino = 4008,
    kDestinos = 4009,
    kEnviar = 4014,
    kSalir = 4015,
    kIdEvento = 4016,
    kFactura = 4017,
    kRemito = 4018,
    kFecha = 4021,
    kHora = 4023,
    kObrasSociales = 4024,
    kAfiliado = 4025,
    kMotivos = 4027,
    kGtin = 4031,
    kSerie = 4032,
    kOtroMotivo = 4035,
    kResp = 4039,
    kOrigenes = 4040,
    kIdObraSocial = 4042,
    kTran = 4044,
    kMensaje = 4048,
};

const char kAvisoArchivos[] =
    "NO SE PUDO ABRIR ALGUNO DE LOS ARCHIVOS NECESARIOS   \r\nPARA EFECTUAR ESTE PROCESO...REINTENTE";
const char kAvisoGtinSerie[] =
    "EL GTIN y NUMERO DE SERIE DEBEN CONTENER UN VALOR VALIDO...\r\nPOR FAVOR VERIFIQUE Y REINTENTE";
// The file opened and the alias it is opened under, which is the name Close is given.
const char kTablaObrasSociales[] = "mxobsoc";
const char kAliasObrasSociales[] = "MXOBSOC";

const QColor kVerdePalido{234, 254, 224};
const QColor kAmarilloPalido{253, 254, 224};
const QColor kAmarilloClaro{255, 255, 203};

// Runs an action whenever the watched control loses the focus, whatever takes it.
class AlPerderFoco : public QObject {
public:
    // The filter is made a child of the watched control, so it is destroyed with it;
    // ConectaBotones creates these filters with new and never deletes them.
    AlPerderFoco(QObject* vigilado, std::function<void()> accion) : QObject(vigilado), accion_(std::move(accion))
    {
        vigilado->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut)
            accion_();
        // false lets the control still receive the event.
        return false;
    }

private:
    std::function<void()> accion_;
};

// Runs an action each time the watched window becomes the active one again (a box over it closed,
// the user came back to it), once the window system has given its focus back.
class AlVolverALaVista : public QObject {
public:
    AlVolverALaVista(QWidget* ventana, std::function<void()> accion) : QObject(ventana), accion_(std::move(accion))
    {
        ventana->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::WindowActivate)
            QMetaObject::invokeMethod(this, [this] { accion_(); }, Qt::QueuedConnection);
        return false;
    }

private:
    std::function<void()> accion_;
};

// The scan field as a scanner uses it: its Enter ends a code, which the field's check reads where
// the field keeps the focus, its text selected so that the next code scanned replaces it; the user
// moves on to the other fields with Tab or the mouse. The first key typed or click into the field
// after a send runs `alEscribir`.
class CampoDeEscaneo : public QObject {
public:
    CampoDeEscaneo(kit::EntryField* campo, std::function<void()> alEscribir)
        : QObject(campo), campo_(campo), alEscribir_(std::move(alEscribir))
    {
        campo->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress) {
            alEscribir_();
            return false;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* tecla = static_cast<const QKeyEvent*>(event);
        // Any printable key other than Enter counts as writing: the results are emptied before the
        // key reaches the field.
        if (tecla->key() != Qt::Key_Return && tecla->key() != Qt::Key_Enter) {
            if (!tecla->text().isEmpty() && tecla->text().at(0).isPrint()) {
                // Emptying the results redraws the form: the selected code is still replaced.
                const bool todoElegido = campo_->hasSelectedText() && campo_->selectedText() == campo_->text();
                alEscribir_();
                if (todoElegido)
                    campo_->selectAll();
            }
            return false;
        }
        // Enter runs the field's check, and a passing code stays selected for the next scan. The
        // key is always consumed, so Enter never reaches the dialog itself.
        if (campo_->RunCheck())
            campo_->selectAll();
        return true;
    }

private:
    kit::EntryField* campo_;
    std::function<void()> alEscribir_;
};

class FormularioManual {
public:
    bool Ejecuta();

private:
    void IniciaValores();
    bool AbreTablas();
    void LeeTablas();
    void ConstruyeCampos(kit::Dialog& dlg);
    // The list id, the GLN field it fills, the list's background, the word used in its tooltip and
    // the tooltip's title.
    struct FormaListaGln {
        int lista;
        int campo;
        QColor fondo;
        QString cual;
        QString tituloTip;
    };
    QComboBox* ListaGln(kit::Dialog& dlg, const FormaListaGln& forma);
    void ConstruyeListas(kit::Dialog& dlg);
    void ConectaBotones(kit::Dialog& dlg);
    void Redibuja();
    void AlElegirEvento(int indice);
    void AlElegirGln(QComboBox* lista, int campo, int indice);
    void AlElegirMotivo(int indice);
    void AlElegirObraSocial(int indice);
    void Envia();
    void VaciaResultados();
    void DevuelveFocoAlScan();

    QStringList glns_;
    QStringList obrasSociales_;
    QString cGtin_; // the scan text
    kit::Dialog* dlg_ = nullptr;
    QPlainTextEdit* mensaje_ = nullptr;
    QComboBox* eventos_ = nullptr;
    QComboBox* origenes_ = nullptr;
    QComboBox* destinos_ = nullptr;
    QComboBox* motivos_ = nullptr;
    QComboBox* obras_ = nullptr;
    bool devolviendoFoco_ = false; // the form gives the scan field its focus back: no result is emptied
    // The scan field took the focus back from the send button: the results stay on view until the
    // user moves on from it, as they would from the send button.
    bool resultadosALaVista_ = false;
};

void FormularioManual::IniciaValores()
{
    shell::AppState& app = shell::App();
    app.f_evento = app.cFechaHoy;
    // HH:mm, cut from HH:mm:ss.
    app.h_evento = platform::Clock::Now().time().toString(QStringLiteral("HH:mm:ss")).left(5);
    // Blank strings of fixed widths give the bound fields their starting contents; invoice and
    // delivery note take the 13 blanks of GlnVacio too.
    app.gln_origen = GlnVacio();
    app.gln_destino = GlnVacio();
    app.n_remito = GlnVacio();
    app.n_factura = GlnVacio();
    app.vencimiento = app.cFechaHoy;
    app.gtin = QString(14, QLatin1Char(' '));
    app.lote = QStringLiteral("1");
    app.numero_serial = QString(20, QLatin1Char(' '));
    app.id_obra_social.clear();
    app.nro_Asociado = QString(20, QLatin1Char(' '));
    app.id_evento = QStringLiteral("  ");
    app.id_motivo_devolucion.clear();
    app.otro_motivo_devolucion = QString(60, QLatin1Char(' '));
    app.cResp.clear();
    app.cTran.clear();
    app.cMsgError.clear();
    // 60 blanks, matching the width 60 the scan field is given in ConstruyeCampos.
    cGtin_ = QString(60, QLatin1Char(' '));
}

// GLNS: the pharmacy's own row completed from the settings, then the GLN list; MXOBSOC: the insurer
// list. Both are closed again at once; MXOBSOC is only read.
void FormularioManual::LeeTablas()
{
    tables::Session& areas = shell::App().tablas;
    // A null table means another program holds it; the throw ends LeeTablas, and AbreTablas shows
    // its box.
    tables::Table* glns = areas.Open(QString::fromLatin1(shell::kTablaGlns), tables::OpenMode::Shared);
    if (!glns)
        throw kit::Error(QStringLiteral("GLNS en uso por otro programa"));
    const QString glnGuardado = shell::LeeIni(QStringLiteral("User"), QStringLiteral("gln"));
    // A refused completion of the pharmacy's own row also stops the form before any list is read.
    if (shell::CompletaGlnPropio(*glns, glnGuardado) == shell::GlnPropioFormulario::Rechazado)
        throw kit::Error(QStringLiteral("fila propia de GLNS bloqueada por otro programa"));
    glns_ = shell::CargaListaGlns(*glns, shell::ListaGln::Manual);
    // GLNS is closed before MXOBSOC is opened, so only one of them is open at a time.
    areas.Close(shell::kTablaGlns);

    tables::Table* obras = areas.Open(QString::fromLatin1(kTablaObrasSociales), tables::OpenMode::Shared,
                                      QString::fromLatin1(kAliasObrasSociales));
    if (!obras)
        throw kit::Error(QStringLiteral("MXOBSOC en uso por otro programa"));
    obrasSociales_ = ListaObrasSociales(LeeObrasSociales(*obras));
    areas.Close(kAliasObrasSociales);
}

bool FormularioManual::AbreTablas()
{
    // When LeeTablas throws, the second function shows the stop box and closes every table, itself
    // guarded so an error while closing cannot escape; Ejecuta stops when this returns false.
    return kit::Guarded([this] { LeeTablas(); },
                        [] {
                            kit::ShowStop(QString::fromLatin1(kAvisoArchivos), QString::fromLatin1(shell::kTituloError));
                            kit::Guarded([] { shell::App().tablas.CloseAll(); });
                        });
}

void FormularioManual::Redibuja()
{
    // Both pointers are null outside Ejecuta's run of the dialog, so a redraw then does nothing.
    if (dlg_)
        dlg_->Update();
    if (mensaje_) {
        QString texto = shell::App().cMsgError;
        // The message box is not bound to cMsgError; its text is copied here with \r\n turned into
        // \n, as kNoEncontrada carries \r\n.
        mensaje_->setPlainText(texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    }
}

// The field reads and writes valor directly, so valor must outlive the dialog: the application
// state and cGtin_ do.
kit::EntryField* Campo(kit::Dialog& dlg, int id, QString& valor, const QString& picture = {}, int ancho = 0)
{
    kit::EntryField* campo = dlg.Field(id);
    campo->BindText(valor);
    if (!picture.isEmpty())
        campo->SetPicture(picture);
    if (ancho > 0)
        campo->SetWidth(ancho);
    return campo;
}

// The application's bold face, never smaller than the template's font, so that the values stay readable.
void Negrita(QWidget* control)
{
    QFont fuente = shell::App().oFontBold;
    const QFont plantilla = control->font();
    // Pixel sizes are compared: if the application's bold face is smaller, the template's own font
    // is used, made bold.
    if (QFontInfo(fuente).pixelSize() < QFontInfo(plantilla).pixelSize()) {
        fuente = plantilla;
        fuente.setBold(true);
    }
    control->setFont(fuente);
}

void FormularioManual::ConstruyeCampos(kit::Dialog& dlg)
{
    shell::AppState& app = shell::App();
    kit::SetBitmap(dlg.Label(kLogo), QStringLiteral("logo"));

    QAbstractButton* salir = dlg.Button(kSalir);
    kit::EntryField* scan = Campo(dlg, kScan, cGtin_, {}, 60);
    Negrita(scan);
    // The scan check hands the scan text, the exit button and the field to scan::ExtraeCodigos;
    // whether it passes decides whether CampoDeEscaneo selects the text.
    scan->SetCheck([this, salir, scan] { return scan::ExtraeCodigos(cGtin_, salir, scan, QStringLiteral("TM")); });
    kit::EntryField* gtin = Campo(dlg, kGtin, app.gtin, QStringLiteral("99999999999999"));
    gtin->SetColors(Qt::red, Qt::white);
    Negrita(gtin);
    gtin->SetCheck([salir] { return scan::ValidaGtin(shell::App().gtin, salir); });
    kit::EntryField* serie = Campo(dlg, kSerie, app.numero_serial, QStringLiteral("99999999999999999999"));
    serie->SetColors(Qt::blue, Qt::white);
    Negrita(serie);

    kit::EntryField* resp = Campo(dlg, kResp, app.cResp);
    resp->setReadOnly(true);
    resp->SetColors(Qt::blue, Qt::white);
    Negrita(resp);
    // oGetResp lets ColoreaResultado colour this field after a send.
    app.oGetResp = resp;
    kit::EntryField* tran = Campo(dlg, kTran, app.cTran);
    tran->setReadOnly(true);
    tran->SetColors(Qt::black, QColor(255, 255, 0));
    Negrita(tran);
    mensaje_ = dlg.ControlAs<QPlainTextEdit>(kMensaje);
    mensaje_->setReadOnly(true);
    kit::SetColors(mensaje_, Qt::red, Qt::white);

    Campo(dlg, kFecha, app.f_evento, {}, 10);
    Campo(dlg, kHora, app.h_evento, {}, 5);
    kit::EntryField* factura = Campo(dlg, kFactura, app.n_factura, QStringLiteral("!999999999999"));
    kit::SetBalloonTip(factura,
                       QStringLiteral("Una Letra + 4 dígitos (punto de venta) +\r\n8 dígitos (Nro.Factura)\r\n"
                                      "Sin guiones. EJ:A000100987654"),
                       QStringLiteral("FORMATO DEL NRO. DE FACTURA"));
    kit::EntryField* remito = Campo(dlg, kRemito, app.n_remito, QStringLiteral("!999999999999"));
    kit::SetBalloonTip(remito,
                       QStringLiteral("R + 4 dígitos (punto de venta) +\r\n8 dígitos (Nro.Remito)\r\n"
                                      "Sin guiones. EJ:R000100987654"),
                       QStringLiteral("FORMATO DEL NRO. DE REMITO"));

    Campo(dlg, kIdObraSocial, app.id_obra_social)->SetColors(Qt::black, kAmarilloClaro);
    // Starts disabled; AlElegirEvento enables it, with the insurer list, for patient events only.
    Campo(dlg, kAfiliado, app.nro_Asociado, {}, 20)->setEnabled(false);

    kit::EntryField* glnOrigen = Campo(dlg, kGlnOrigen, app.gln_origen, QStringLiteral("9999999999999"));
    glnOrigen->SetColors(Qt::blue, QColor());
    Negrita(glnOrigen);
    // The typed GLN is checked with the origin list; the destination field below uses the
    // destination list.
    glnOrigen->SetCheck([this] { return shell::ExisteGln(shell::App().tablas, origenes_, 1); });
    kit::EntryField* glnDestino = Campo(dlg, kGlnDestino, app.gln_destino, QStringLiteral("9999999999999"));
    glnDestino->SetColors(Qt::red, QColor());
    Negrita(glnDestino);
    glnDestino->SetCheck([this] { return shell::ExisteGln(shell::App().tablas, destinos_, 2); });

    kit::EntryField* idEvento = Campo(dlg, kIdEvento, app.id_evento);
    // Three characters, the length AlElegirEvento copies from an event entry.
    idEvento->setMaxLength(3);
    idEvento->SetColors(Qt::red, QColor());
    Negrita(idEvento);

    kit::EntryField* otro = Campo(dlg, kOtroMotivo, app.otro_motivo_devolucion, QStringLiteral("@!"), 60);
    otro->SetColors(Qt::black, kAmarilloPalido);
    // Enabled by AlElegirMotivo only when the motive kMotivoOtros is chosen.
    otro->setEnabled(false);
}

QComboBox* Lista(kit::Dialog& dlg, int id, const QStringList& items)
{
    QComboBox* lista = dlg.Combo(id);
    lista->clear();
    lista->addItems(items);
    // An empty list is left with no current entry (-1); otherwise the first entry shows.
    lista->setCurrentIndex(items.isEmpty() ? -1 : 0);
    return lista;
}

// The origin or the destination list: the GLN directory, its colours and tooltip, its choice rule.
QComboBox* FormularioManual::ListaGln(kit::Dialog& dlg, const FormaListaGln& forma)
{
    QComboBox* lista = Lista(dlg, forma.lista, glns_);
    kit::SetColors(lista, Qt::black, forma.fondo);
    kit::SetBalloonTip(lista,
                       QStringLiteral("Asegurese de que el GLN de ") + forma.cual
                           + QStringLiteral(" se corresponda con el evento seleccionado"),
                       forma.tituloTip);
    const int campo = forma.campo;
    // activated fires only on a choice by the user, so indices set in code, as MuestraItem does,
    // write no value.
    QObject::connect(lista, &QComboBox::activated, lista, [this, lista, campo](int i) { AlElegirGln(lista, campo, i); });
    return lista;
}

void FormularioManual::ConstruyeListas(kit::Dialog& dlg)
{
    shell::AppState& app = shell::App();
    eventos_ = Lista(dlg, kEventos, app.aEventos);
    eventos_->setFont(app.oFontList);
    QObject::connect(eventos_, &QComboBox::activated, eventos_, [this](int i) { AlElegirEvento(i); });

    origenes_ = ListaGln(dlg, {kOrigenes, kGlnOrigen, kVerdePalido, QStringLiteral("Origen"),
                               QStringLiteral("     ATENCION    ")});
    destinos_ = ListaGln(dlg, {kDestinos, kGlnDestino, kAmarilloPalido, QStringLiteral("Destino"),
                               QStringLiteral("  ATENCION  ")});

    motivos_ = Lista(dlg, kMotivos, ListaMotivos());
    kit::SetColors(motivos_, Qt::black, kAmarilloPalido);
    // Enabled only for motive events, by AlElegirEvento.
    motivos_->setEnabled(false);
    QObject::connect(motivos_, &QComboBox::activated, motivos_, [this](int i) { AlElegirMotivo(i); });

    obras_ = Lista(dlg, kObrasSociales, obrasSociales_);
    obras_->setEnabled(false);
    QObject::connect(obras_, &QComboBox::activated, obras_, [this](int i) { AlElegirObraSocial(i); });
}

// Showing an entry by these rules moves the visible choice only: no list's own rule runs.
void MuestraItem(QComboBox* lista, int indice)
{
    // Signals are blocked while the index is set, and the index is clamped to the last entry:
    // index 1 on a one-entry list shows entry 0; on an empty list it becomes -1, showing nothing.
    const QSignalBlocker bloqueo(lista);
    lista->setCurrentIndex(indice < lista->count() ? indice : lista->count() - 1);
}

void FormularioManual::AlElegirEvento(int indice)
{
    shell::AppState& app = shell::App();
    // The first entry clears the event to three blanks and both GLNs, and both lists go back to
    // their first entry.
    if (indice <= 0) {
        app.id_evento = QStringLiteral("   ");
        app.gln_origen = GlnVacio();
        app.gln_destino = GlnVacio();
        MuestraItem(origenes_, 0);
        MuestraItem(destinos_, 0);
    } else {
        // The first three characters of the entry are taken as the event code.
        app.id_evento = eventos_->itemText(indice).left(3);
        const bool recepcion = EsEventoRecepcion(app.id_evento);
        // For a reception the pharmacy's GLN goes in the destination, otherwise in the origin; the
        // list on that side shows entry 1 and the other side entry 0.
        app.gln_origen = recepcion ? GlnVacio() : app.cGlnPropio;
        app.gln_destino = recepcion ? app.cGlnPropio : GlnVacio();
        MuestraItem(origenes_, recepcion ? 0 : 1);
        MuestraItem(destinos_, recepcion ? 1 : 0);
    }

    // Patient events swap the destination list and field for the insurer list and the affiliate
    // field.
    const bool paciente = EsEventoPaciente(app.id_evento);
    obras_->setEnabled(paciente);
    dlg_->Field(kAfiliado)->setEnabled(paciente);
    destinos_->setEnabled(!paciente);
    dlg_->Field(kGlnDestino)->setEnabled(!paciente);

    const bool motivo = EsEventoMotivo(app.id_evento);
    motivos_->setEnabled(motivo);
    // The motive list is reset only when it becomes enabled; id_motivo_devolucion is not cleared
    // here.
    if (motivo)
        MuestraItem(motivos_, 0);
    Redibuja();
}

void FormularioManual::AlElegirGln(QComboBox* lista, int campo, int indice)
{
    shell::AppState& app = shell::App();
    QString& valor = campo == kGlnOrigen ? app.gln_origen : app.gln_destino;
    // Index 0 gives 13 blanks; the focus then goes to the GLN field the list fills.
    valor = GlnDeItem(indice, lista->itemText(indice));
    Redibuja();
    dlg_->Field(campo)->setFocus(Qt::OtherFocusReason);
}

void FormularioManual::AlElegirMotivo(int indice)
{
    shell::AppState& app = shell::App();
    app.id_motivo_devolucion = MotivoDeItem(indice, motivos_->itemText(indice));
    kit::EntryField* otro = dlg_->Field(kOtroMotivo);
    const bool otros = app.id_motivo_devolucion == QLatin1String(kMotivoOtros);
    // The other-motive field is enabled only for OTROS and takes the focus; otherwise the focus
    // moves on to the date field.
    otro->setEnabled(otros);
    (otros ? otro : dlg_->Field(kFecha))->setFocus(Qt::OtherFocusReason);
}

void FormularioManual::AlElegirObraSocial(int indice)
{
    // Index 0 gives an empty id; the focus moves on to the affiliate field.
    shell::App().id_obra_social = ObraSocialDeItem(indice, obras_->itemText(indice));
    dlg_->Field(kAfiliado)->setFocus(Qt::OtherFocusReason);
    Redibuja();
}

void FormularioManual::Envia()
{
    const shell::AppState& app = shell::App();
    // Checked before anything is sent; a blank GTIN or serial ends here with the results
    // untouched.
    if (service::IsBlank(app.gtin.toStdString()) || service::IsBlank(app.numero_serial.toStdString())) {
        kit::ShowStop(QString::fromLatin1(kAvisoGtinSerie), QString::fromLatin1(shell::kTituloError));
        return;
    }
    // The window stays busy for the whole send; the send gets Redibuja and the current folder for
    // its copies, and its result is not used because the outcome is already in the application
    // state.
    kit::BusyScreen ocupada(dlg_->Window());
    SendTransaccionManual({[this] { Redibuja(); }, QDir::currentPath()});
}

// The scan field takes the focus back from a button or a list, so that the next pack scanned goes
// into it; a field being filled in keeps it.
void FormularioManual::DevuelveFocoAlScan()
{
    // A window activation can arrive when the dialog is not open; then nothing is done.
    if (!dlg_ || !dlg_->IsOpen())
        return;
    kit::EntryField* scan = dlg_->Field(kScan);
    QWidget* actual = dlg_->Window()->focusWidget();
    // The scan field, or any entry field, keeps the focus; only a button or a list gives it up.
    if (actual == scan || qobject_cast<kit::EntryField*>(actual))
        return;
    // Set around setFocus because the send button's focus-out filter runs inside that call and
    // would otherwise empty the results.
    devolviendoFoco_ = true;
    scan->setFocus(Qt::OtherFocusReason);
    scan->selectAll();
    devolviendoFoco_ = false;
    // Remembers whether the focus came from the send button, that is, straight after a send.
    resultadosALaVista_ = actual == dlg_->Button(kEnviar);
}

// The results stay on view until the user moves on; invoice and delivery note are typed afresh.
void FormularioManual::VaciaResultados()
{
    shell::AppState& app = shell::App();
    app.cMsgError.clear();
    app.cTran.clear();
    app.cResp.clear();
    // Invoice and delivery note go back to 13 blanks.
    app.n_factura = GlnVacio();
    app.n_remito = GlnVacio();
    Redibuja();
}

void FormularioManual::ConectaBotones(kit::Dialog& dlg)
{
    // After a send the focus goes back to the scan field with the results still on view.
    dlg.OnClick(kEnviar, [this] {
        Envia();
        DevuelveFocoAlScan();
    });
    dlg.OnClick(kSalir, [&dlg] { dlg.Close(0); });
    // Leaving the send button any other way empties the results at once.
    new AlPerderFoco(dlg.Button(kEnviar), [this] {
        if (!devolviendoFoco_)
            VaciaResultados();
    });
    // The flag is cleared either way; the results are emptied only if the focus did not go back to
    // the send button.
    new AlPerderFoco(dlg.Field(kScan), [this, &dlg] {
        if (!std::exchange(resultadosALaVista_, false))
            return;
        if (QApplication::focusWidget() != dlg.Button(kEnviar))
            VaciaResultados();
    });
    // The first key or click in the scan field after a send empties the results.
    new CampoDeEscaneo(dlg.Field(kScan), [this] {
        if (std::exchange(resultadosALaVista_, false))
            VaciaResultados();
    });
    // Coming back to the window also returns the focus to the scan field.
    new AlVolverALaVista(dlg.Window(), [this] { DevuelveFocoAlScan(); });
}

bool FormularioManual::Ejecuta()
{
    // Values are reset before the tables are read, so a refused open still leaves them reset.
    IniciaValores();
    if (!AbreTablas())
        return false;

    shell::AppState& app = shell::App();
    kit::Dialog dlg(QStringLiteral("trazamanual"), app.oWnd);
    // dlg lives on the stack only for this call, so dlg_ is valid only until Run returns.
    dlg_ = &dlg;
    ConstruyeCampos(dlg);
    ConstruyeListas(dlg);
    ConectaBotones(dlg);
    Redibuja();
    dlg.OnOpen([&dlg] { dlg.Field(kScan)->setFocus(Qt::OtherFocusReason); });
    dlg.Run(kit::Placement::MainWindowOffset);

    // Cleared so that any redraw after the dialog closed does nothing; every table still open in
    // the session is then closed.
    dlg_ = nullptr;
    mensaje_ = nullptr;
    app.tablas.CloseAll();
    return true;
}

} // namespace

bool TrazaManual()
{
    // false when the lists could not be read and no form was shown; true once the form was shown
    // and closed.
    FormularioManual formulario;
    return formulario.Ejecuta();
}

} // namespace tracing
