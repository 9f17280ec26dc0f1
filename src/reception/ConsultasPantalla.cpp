/*
 * Helpers shared by the query screens, working on a ConsultaPantalla. The list, model and count
 * helpers first check their QPointer and do nothing, or return an empty result, when the widget is
 * gone. The date helpers build dd/mm/yy fields that check themselves on leaving and write only
 * accepted dates back. PoneFiltros binds text fields to the strings they filter on.
 */
#include "reception/ConsultasPantalla.h"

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

namespace reception {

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
    return p.modelo ? p.modelo->rowCount() : 0;
}

bool CeldaVacia(const ConsultaPantalla& p, int fila, int columna)
{
    return !p.modelo || service::IsBlank(p.modelo->cell(fila, columna).toString().toStdString());
}

void PoneFila(ConsultaPantalla& p, shell::Fila fila, bool llena)
{
    if (!p.modelo)
        return;
    if (llena)
        p.modelo->setRows({std::move(fila)});
    else
        p.modelo->appendRow(std::move(fila));
}

void ListaAlPrincipio(ConsultaPantalla& p)
{
    if (!p.listado)
        return;
    p.listado->goTop();
    p.listado->viewport()->update();
    p.listado->setFocus();
}

void ImprimeListado(ConsultaPantalla& p, int nTipo, const QString& cEstado, QWidget* owner)
{
    // With the model gone, the report gets an empty list.
    const QList<shell::Fila> filas = p.modelo ? p.modelo->rows() : QList<shell::Fila>();
    reports::RptTraza(nTipo, cEstado, {&filas, nullptr}, owner);
    ListaAlPrincipio(p);
}

void Pausa(const ConsultaPantalla& p)
{
    // A zero pause skips the wait.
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
    return QStringLiteral("%1/%2/%3")
        .arg(dia, 2, 10, QLatin1Char('0'))
        .arg(mes, 2, 10, QLatin1Char('0'))
        .arg(anio, anioCuatroCifras ? 4 : 0, 10, QLatin1Char('0'));
}

bool FechaNoPosterior(const QDate& fecha, const QDate& limite)
{
    // An empty date is never after anything. A set date against an empty limit is refused, so
    // clearing the to-date fails while a from-date is set.
    if (!fecha.isValid())
        return true;
    return limite.isValid() && fecha <= limite;
}

void PoneCampoFecha(kit::EntryField* campo, QDate& fecha, std::function<bool(const QDate&)> acepta)
{
    campo->SetPicture(QStringLiteral("99/99/99"));
    campo->setText(fecha.isValid() ? platform::IniValue::DateText(fecha) : QString());
    campo->SetCheck([campo, &fecha, acepta = std::move(acepta)] {
        const QString texto = campo->text();
        // Blanks and slashes alone count as an empty field, which gives a null date.
        const bool vacia = texto.trimmed().remove(QLatin1Char('/')).trimmed().isEmpty();
        const QDate leida = vacia ? QDate() : mxtraza::ParseCleanDate(texto);
        // A refusal beeps and keeps the old bound date.
        if ((!vacia && !leida.isValid()) || !acepta(leida)) {
            kit::Beep();
            return false;
        }
        // Only an accepted date reaches the bound reference, which must outlive the field.
        fecha = leida;
        return true;
    });
}

QString Valor(std::string_view etiqueta, std::string_view slice)
{
    return QString::fromStdString(service::XmlGet(etiqueta, slice));
}

kit::ListColumn Columna(const char* cabecera, int ancho)
{
    return kit::ListColumn::text(QString::fromUtf8(cabecera), ancho);
}

void PoneFechasDesdeHasta(kit::EntryField* campoDesde, kit::EntryField* campoHasta, QDate& desde, QDate& hasta)
{
    // Each check reads the other field's bound date at the moment of leaving.
    PoneCampoFecha(campoDesde, desde, [&hasta](const QDate& fecha) { return FechaNoPosterior(fecha, hasta); });
    PoneCampoFecha(campoHasta, hasta, [&desde](const QDate& fecha) { return FechaNoPosterior(desde, fecha); });
}

void PoneFiltros(kit::Dialog& dlg, std::initializer_list<FiltroTexto> filtros)
{
    for (const FiltroTexto& f : filtros) {
        kit::EntryField* campo = dlg.Field(f.id);
        // A picture takes precedence over the width.
        if (*f.picture)
            campo->SetPicture(QString::fromLatin1(f.picture));
        else
            campo->SetWidth(f.ancho);
        campo->BindText(*f.valor);
    }
}

} // namespace reception
