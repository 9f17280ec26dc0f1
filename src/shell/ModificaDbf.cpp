/*
 * Opens the GLN directory or the event catalogue in a tables::Session and shows the "BASES" dialog
 * over it until the user closes it. Bases builds that dialog: a title, three buttons and a
 * ListControl grid whose model reads the table through a ListTableSource. For the event catalogue
 * only, a table filter limits the rows to those PasaFiltroMantenimiento accepts for the current
 * agent type. Delete and insert are reached both by buttons and by the Del and Ins keys, and each
 * ends with a grid refresh. A row added by Ins is remembered in agregada_ so the filter lets it
 * through until the user moves to another row.
 */
#include "shell/ModificaDbf.h"

#include "kit/Controls.h"
#include "kit/Dialog.h"
#include "kit/ListControl.h"
#include "kit/ListLook.h"
#include "kit/ListTableModel.h"
#include "kit/ListTableSource.h"
#include "kit/MessageBoxes.h"
#include "kit/ResourceLibrary.h"
#include "shell/AppState.h"
#include "shell/Eventos.h"
#include "shell/Glns.h"
#include "tables/Session.h"
#include "tables/Table.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <memory>

namespace shell {

namespace {

const QString kTituloPregunta = QStringLiteral("Por favor responda...");

// Every column is editable and shares the same picture and header colours; kBaseGlns gets the
// three GLN columns, and any other value gets the five event columns.
QList<kit::ListColumn> Columnas(int tabla)
{
    struct Def {
        const char* header;
        const char* field;
        int width;
    };
    static const Def glns[] = {{"GLN", "GLN", 110}, {"RAZON SOCIAL", "NOMBRE", 250}, {"CUIT", "CUIT", 90}};
    static const Def eventos[] = {
        {"COD.", "ID", 40},
        {"DESCRIPCION DEL EVENTO", "EVENTO", 470},
        {"AGENTE\r\nINFORMANTE", "INFORMA", 100},
        {"AGENTE\r\nORIGEN", "ORIGEN", 200},
        {"AGENTE\r\nDESTINO", "DESTINO", 200},
    };
    QList<kit::ListColumn> columnas;
    auto agrega = [&columnas](const Def& d) {
        kit::ListColumn c;
        c.header = QString::fromLatin1(d.header);
        c.field = QString::fromLatin1(d.field);
        c.width = d.width;
        c.editable = true;
        c.picture = QStringLiteral("@!");
        c.headerColours = {Qt::white, kit::kHeaderBlue};
        columnas << c;
    };
    if (tabla == kBaseGlns)
        for (const Def& d : glns)
            agrega(d);
    else
        for (const Def& d : eventos)
            agrega(d);
    // Both definition arrays are non-empty, so the first column always exists and is the one shown
    // in bold.
    columnas[0].font = App().oFontBold;
    return columnas;
}

// The icon comes from the resource library by name; an empty tooltip leaves the button's tooltip
// as the dialog had it.
void PonBoton(kit::Dialog& dlg, int id, const QString& bitmap, const QString& tooltip)
{
    QAbstractButton* boton = dlg.Button(id);
    boton->setIcon(QIcon(kit::Bitmap(bitmap)));
    boton->setLayoutDirection(Qt::LeftToRight); // text right of the bitmap
    if (!tooltip.isEmpty())
        boton->setToolTip(tooltip);
}

// The screen while it is open: the table, the grid over it, and the row added by Ins that stays shown
// while it is current even when the filter would hide it.
class Bases {
public:
    // source_ reads the table from construction, but the model over it is only made in ArmaGrilla.
    Bases(int tabla, tables::Table& table)
        : tabla_(tabla), table_(table), source_(table)
    {
    }

    void Run();

private:
    void ArmaGrilla(kit::Dialog& dlg);
    void Borra();
    void Agrega();
    void AlMoverse();
    bool Visible(const tables::Table& t) const;

    int tabla_;
    tables::Table& table_;
    kit::ListTableSource source_;
    std::unique_ptr<kit::ListTableModel> model_; // made once the filter is in place
    kit::ListControl* grilla_ = nullptr;
    uint32_t agregada_ = 0; // row appended by Ins, shown while current
    // Raised around each refresh the code starts itself, so the row changes a refresh reports do
    // not clear agregada_ in AlMoverse.
    bool refrescando_ = false;
};

// The appended row passes even when the filter would reject it; a zero marker never matches
// because it means no row is held.
bool Bases::Visible(const tables::Table& t) const
{
    return (agregada_ != 0 && t.RecNo() == agregada_) || PasaFiltroMantenimiento(t.Text("ID"), App().nTipoAgente);
}

// The grid takes the place of control 4001 in the dialog, and its model is built here, after Run
// has installed the filter.
void Bases::ArmaGrilla(kit::Dialog& dlg)
{
    grilla_ = new kit::ListControl;
    dlg.Replace(4001, grilla_);
    model_ = std::make_unique<kit::ListTableModel>(source_, Columnas(tabla_));
    grilla_->setModel(model_.get());
    kit::SetXBrw(*grilla_);
    kit::SetScreenListLook(*grilla_, tabla_ == kBaseEventos); // horizontal bar for the catalogue only
    grilla_->setHeaderColours({Qt::white, kit::kHeaderBlue});
    grilla_->setHeaderFont(App().oFontBold);
    grilla_->setFastEdit(true);
    grilla_->setHeaderHeight(40);

    // The grid is the context object, so the connection ends when the grid is destroyed.
    QObject::connect(grilla_, &kit::ListControl::currentRowChanged, grilla_, [this] { AlMoverse(); });

    // Del and Ins act on the grid without the click.
    struct Teclas : QObject {
        Bases* bases;
        explicit Teclas(Bases* b, QObject* parent) : QObject(parent), bases(b) {}
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() != QEvent::KeyPress)
                return QObject::eventFilter(watched, event);
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Delete) {
                bases->Borra();
                return true;
            }
            if (key == Qt::Key_Insert) {
                bases->Agrega();
                return true;
            }
            return false;
        }
    };
    grilla_->installEventFilter(new Teclas(this, grilla_));
}

void Bases::Run()
{
    // The second GoTop places the table on the first row that passes the newly set filter.
    if (tabla_ == kBaseEventos) {
        table_.GoTop();
        table_.SetFilter([this](const tables::Table& t) { return Visible(t); });
        table_.GoTop();
    }

    kit::Dialog dlg(QStringLiteral("BASES"), App().oWnd);
    QLabel* titulo = dlg.Label(4002);
    titulo->setText(tabla_ == kBaseGlns ? QStringLiteral("BASE DE DATOS DE GLN'S DE ORIGEN")
                                        : QStringLiteral("BASE DE DATOS DE EVENTOS DE TRAZABILIDAD"));
    QPalette colores = titulo->palette();
    colores.setColor(QPalette::WindowText, kit::kHeaderBlue);
    titulo->setPalette(colores);
    titulo->setFont(App().oFontBold);
    titulo->setAutoFillBackground(false);
    titulo->setAttribute(Qt::WA_TranslucentBackground);

    ArmaGrilla(dlg);
    PonBoton(dlg, 4003, QStringLiteral("b_xcut"), QStringLiteral("Borra el Registro Seleccionado"));
    PonBoton(dlg, 4004, QStringLiteral("b_xcarput"), QStringLiteral("Agrega un Nuevo Registro"));
    PonBoton(dlg, 4015, QStringLiteral("b_xcancel"), {});
    dlg.OnClick(4003, [this] { Borra(); });
    dlg.OnClick(4004, [this] { Agrega(); });
    // The lambdas capture the dialog by reference, which holds only because Run does not return
    // until the dialog is closed.
    dlg.OnClick(4015, [&dlg] { dlg.Close(1); });
    dlg.Run(kit::Placement::MainWindowOffset);
}

void Bases::Borra()
{
    if (!kit::AskYesNo(QStringLiteral("Borra este registro ?"), kTituloPregunta))
        return;
    // A record number of zero or less means no current row, and then nothing is deleted; when the
    // lock is refused the row is also left as it is, but the grid is still refreshed.
    const qint64 registro = grilla_->currentRecord();
    if (registro > 0) {
        table_.GoTo(static_cast<uint32_t>(registro));
        if (table_.Lock()) {
            table_.Delete();
            table_.Commit();
        }
    }
    refrescando_ = true;
    grilla_->refresh();
    refrescando_ = false;
    grilla_->setFocus();
}

void Bases::Agrega()
{
    if (!kit::AskYesNo(QStringLiteral("Agrega un Nuevo Registro ?"), kTituloPregunta))
        return;
    // The marker is set only when Append succeeds, and its record number is read after the commit.
    if (table_.Append()) {
        table_.Commit();
        agregada_ = table_.RecNo();
    }
    refrescando_ = true;
    grilla_->refresh();
    if (agregada_ != 0) {
        // Fetching every row lets goToRecord reach the new record even when it lies past the rows
        // the model has loaded so far.
        model_->fetchAll();
        grilla_->goToRecord(agregada_);
    }
    refrescando_ = false;
    grilla_->setFocus();
}

// Leaving the row added by Ins lets the filter judge it again.
void Bases::AlMoverse()
{
    // Nothing is done during a refresh the code started itself, when no row is held, or while the
    // held row is still current.
    if (refrescando_ || agregada_ == 0 || grilla_->currentRecord() == agregada_)
        return;
    agregada_ = 0;
    // The GLN table has no filter, so clearing the marker is enough; the catalogue is refreshed so
    // that the filter can drop the row that was held.
    if (tabla_ != kBaseEventos)
        return;
    refrescando_ = true;
    grilla_->refresh();
    refrescando_ = false;
}

} // namespace

// Any other value returns true without opening anything; when Open fails no dialog is shown, and
// CloseAll runs in both cases.
bool ModificaDbf(int tabla)
{
    if (tabla != kBaseGlns && tabla != kBaseEventos)
        return true;
    tables::Session areas;
    const char* nombre = tabla == kBaseGlns ? kTablaGlns : kTablaEventos;
    if (tables::Table* table = areas.Open(QString::fromLatin1(nombre), tables::OpenMode::Shared)) {
        Bases bases(tabla, *table);
        bases.Run();
    }
    areas.CloseAll();
    return true;
}

} // namespace shell
