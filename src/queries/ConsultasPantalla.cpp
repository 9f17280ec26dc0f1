/*
 * Holds the list-side steps the query screens share. Rows read from a reply gather in porMostrar
 * and reach the model in batches, about once per bar frame, through PoneFila and VuelcaFilas.
 * Until then Filas and Celda see the model's rows followed by the gathered ones. ValoresLista
 * walks a list reply to build rows, asking the model to keep one shared copy of long values that
 * several elements take from one place. The date and filter helpers bind dialog fields to the
 * screen's values.
 */
#include "queries/ConsultasPantalla.h"

#include "kit/Busy.h"
#include "kit/EntryField.h"
#include "kit/ListArrayModel.h"
#include "kit/ListControl.h"
#include "kit/ListLook.h"
#include "kit/Sound.h"
#include "mxtraza/MxTraza.h"
#include "platform/Settings.h"
#include "platform/Wait.h"
#include "reports/RptTraza.h"
#include "service/XmlGet.h"

#include <algorithm>

namespace queries {

namespace {

// A repeated value shorter than this costs less in the row than a shared text.
constexpr size_t kLargoCompartido = 16;

QVariant Celda(const ConsultaPantalla& p, int fila, int columna)
{
    // Replacing rows hide the model's. With 10 model rows and 3 gathered, row 11 reads gathered
    // row 1; when replacing, row 0 reads gathered row 0. Past the end gives an empty value.
    const int enLista = p.reemplazan ? 0 : p.modelo->rowCount();
    if (fila < enLista)
        return p.modelo->cell(fila, columna);
    fila -= enLista;
    return fila < p.porMostrar.size() ? p.modelo->cellOf(p.porMostrar.at(fila), columna) : QVariant();
}

} // namespace

kit::ListControl* NuevoListado(kit::ListArrayModel* modelo)
{
    auto* lista = new kit::ListControl;
    lista->setModel(modelo);
    kit::SetXBrw(*lista);
    kit::SetScreenListLook(*lista);
    lista->setFont(shell::App().oFontList);
    return lista;
}

void ListaVacia(ConsultaPantalla& p)
{
    if (p.modelo)
        p.modelo->setBlankRow();
}

int Filas(const ConsultaPantalla& p)
{
    if (!p.modelo)
        return 0;
    return (p.reemplazan ? 0 : p.modelo->rowCount()) + int(p.porMostrar.size());
}

bool CeldaVacia(const ConsultaPantalla& p, int fila, int columna)
{
    // No model counts as a blank cell.
    return !p.modelo || service::IsBlank(Celda(p, fila, columna).toString().toStdString());
}

void PoneFila(ConsultaPantalla& p, kit::PackedRow fila, bool llena)
{
    if (!p.modelo)
        return;
    if (llena) {
        // Only this row stays gathered, and at the next hand-over it replaces every model row,
        // placeholder included.
        p.porMostrar = {std::move(fila)};
        p.reemplazan = true;
    } else {
        p.porMostrar.append(std::move(fila));
    }
    // The timer is invalid before the first hand-over, so the first row reaches the list at once.
    if (!p.volcado.isValid() || p.volcado.elapsed() >= kit::kMeterFrame.count())
        VuelcaFilas(p);
}

void VuelcaFilas(ConsultaPantalla& p)
{
    if (p.modelo && (p.reemplazan || !p.porMostrar.isEmpty())) {
        if (p.reemplazan)
            p.modelo->setPacked(std::move(p.porMostrar));
        else
            p.modelo->appendPacked(std::move(p.porMostrar));
    }
    // Cleared and restarted even without a model, so the next frame counts from here.
    p.porMostrar.clear();
    p.reemplazan = false;
    p.volcado.start();
}

ValoresLista::ValoresLista(std::string_view reply, std::span<const std::string_view> etiquetas,
                           bool unaVueltaSinLista, kit::ListArrayModel* modelo)
    : lector_(reply, etiquetas, unaVueltaSinLista),
      modelo_(modelo),
      fuente_(etiquetas.size(), std::string_view::npos),
      compartido_(etiquetas.size(), -1)
{
    // fila_ is reused for every row; callers take a compacted copy.
    fila_.reserve(4096);
}

void ValoresLista::AgregaComun(kit::PackedRow& fila, const QString& texto)
{
    if (!modelo_) {
        fila.addText(texto);
        return;
    }
    // Only the first call's text is shared; later calls reuse that index whatever text they pass.
    if (comun_ < 0)
        comun_ = modelo_->share(texto.toStdString());
    fila.addShared(comun_);
}

kit::PackedRow& ValoresLista::NuevaFila()
{
    fila_.clear();
    return fila_;
}

bool ValoresLista::Siguiente()
{
    return lector_.Next();
}

void ValoresLista::Agrega(kit::PackedRow& fila, size_t i)
{
    const std::string_view valor = lector_.Field(i);
    const size_t fuente = lector_.Source(i);
    // Shares only with a model, a known source, at least 16 characters and the same source as this
    // column's previous value. Example: a 20-character value at offset 500 goes in as text; the
    // next element taking it from offset 500 creates the shared text, later ones reuse it.
    if (!modelo_ || fuente == std::string_view::npos || valor.size() < kLargoCompartido || fuente != fuente_[i]) {
        fila.addText(valor);
        fuente_[i] = fuente;
        compartido_[i] = -1;
        return;
    }
    if (compartido_[i] < 0)
        compartido_[i] = modelo_->share(valor);
    fila.addShared(compartido_[i]);
}

void ListaAlPrincipio(ConsultaPantalla& p)
{
    // Handing over gathered rows first lets goTop and the redraw include them.
    VuelcaFilas(p);
    if (!p.listado)
        return;
    p.listado->goTop();
    p.listado->viewport()->update();
    p.listado->setFocus();
}

void ImprimeListado(ConsultaPantalla& p, int nTipo, const QString& cEstado, QWidget* owner)
{
    // Only the model's rows are passed; without a model the report gets an empty list.
    const QList<shell::Fila> filas = p.modelo ? p.modelo->rows() : QList<shell::Fila>();
    reports::RptTraza(nTipo, cEstado, {&filas, nullptr}, owner);
    ListaAlPrincipio(p);
}

void Pausa(const ConsultaPantalla& p)
{
    if (p.pausa.count() > 0)
        platform::WaitProcessingMessages(int(p.pausa.count()));
}

void Cuenta(ConsultaPantalla& p, const QString& texto)
{
    if (p.cuenta)
        p.cuenta->setText(texto);
}

QString TextoFecha(const QDate& fecha, bool anioCuatroCifras)
{
    const int dia = fecha.isValid() ? fecha.day() : 0;
    const int mes = fecha.isValid() ? fecha.month() : 0;
    const int anio = fecha.isValid() ? fecha.year() : 0;
    // A width of 0 adds no padding, so the year prints as its plain number.
    return QStringLiteral("%1/%2/%3")
        .arg(dia, 2, 10, QLatin1Char('0'))
        .arg(mes, 2, 10, QLatin1Char('0'))
        .arg(anio, anioCuatroCifras ? 4 : 0, 10, QLatin1Char('0'));
}

bool FechaNoPosterior(const QDate& fecha, const QDate& limite)
{
    // An empty date passes; a filled date fails against an empty limit.
    if (!fecha.isValid())
        return true;
    return limite.isValid() && fecha <= limite;
}

void PoneCampoFecha(kit::EntryField* campo, QDate& fecha, std::function<bool(const QDate&)> acepta)
{
    campo->SetPicture(QStringLiteral("99/99/99"));
    campo->setText(fecha.isValid() ? platform::IniValue::DateText(fecha) : QString());
    // The check keeps references to the field and to `fecha`, which must outlive the field.
    campo->SetCheck([campo, &fecha, acepta = std::move(acepta)] {
        const QString texto = campo->text();
        // A text of only blanks and slashes reads as an empty date, which `acepta` still judges.
        const bool vacia = texto.trimmed().remove(QLatin1Char('/')).trimmed().isEmpty();
        const QDate leida = vacia ? QDate() : mxtraza::ParseCleanDate(texto);
        if ((!vacia && !leida.isValid()) || !acepta(leida)) {
            kit::Beep();
            return false;
        }
        // `fecha` changes only when the text was accepted.
        fecha = leida;
        return true;
    });
}

kit::ListColumn Columna(const char* cabecera, int ancho)
{
    return kit::ListColumn::text(QString::fromUtf8(cabecera), ancho);
}

void PoneFechasDesdeHasta(kit::EntryField* campoDesde, kit::EntryField* campoHasta, QDate& desde, QDate& hasta)
{
    // Each check reads the other date through its reference when it runs.
    PoneCampoFecha(campoDesde, desde, [&hasta](const QDate& fecha) { return FechaNoPosterior(fecha, hasta); });
    PoneCampoFecha(campoHasta, hasta, [&desde](const QDate& fecha) { return FechaNoPosterior(desde, fecha); });
}

void PoneFiltros(kit::Dialog& dlg, std::initializer_list<FiltroTexto> filtros)
{
    for (const FiltroTexto& f : filtros) {
        kit::EntryField* campo = dlg.Field(f.id);
        // An empty picture selects the width; the pointer itself must not be null.
        if (*f.picture)
            campo->SetPicture(QString::fromLatin1(f.picture));
        else
            campo->SetWidth(f.ancho);
        campo->BindText(*f.valor);
    }
}

} // namespace queries
