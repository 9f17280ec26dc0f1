/*
 * Builds the event-list entries from the events table. CargaEventos reads the agent type from the
 * settings and opens the table in a session of its own. It copies each row into a FilaEvento and
 * keeps only the entries whose code passes the agent-type filter. For agent type 1, codes 351 to
 * 450 are left out. It returns true even when the table does not open, leaving the list empty.
 */
#include "shell/Eventos.h"

#include "platform/Settings.h"
#include "shell/AppState.h"
#include "shell/ItemGln.h"
#include "tables/Session.h"
#include "tables/Table.h"
#include "platform/Texto.h"

namespace shell {

int ValorCodigo(const QString& codigo)
{
    qsizetype i = 0;
    while (i < codigo.size() && codigo.at(i) == QLatin1Char(' '))
        ++i;
    int valor = 0;
    // Only ASCII digits count, and reading stops at the first other character: " 12a" gives 12,
    // while "" or "abc" gives 0. Once the value passes 100000000, no further digit is added, which
    // keeps it within int.
    for (; i < codigo.size() && codigo.at(i).isDigit() && codigo.at(i).unicode() < 128; ++i) {
        if (valor > 100000000)
            break;
        valor = valor * 10 + (codigo.at(i).unicode() - '0');
    }
    return valor;
}

bool PasaFiltroEventos(const QString& codigo, int nTipoAgente)
{
    if (nTipoAgente != 1)
        return true;
    const int v = ValorCodigo(codigo);
    return v <= 350 || v > 450;
}

bool PasaFiltroMantenimiento(const QString& codigo, int nTipoAgente)
{
    if (nTipoAgente != 1)
        return true;
    const int v = ValorCodigo(codigo);
    // Unlike PasaFiltroEventos, type 1 here also drops code 0, which includes a code with no
    // digits at all.
    return (v > 0 && v <= 350) || v > 450;
}

QString ItemEvento(const FilaEvento& fila)
{
    // A code under three characters is padded with zeros on the left, so "7" becomes "007".
    const QString codigo = fila.id.size() >= 3 ? fila.id : fila.id.rightJustified(3, QLatin1Char('0'));
    QString item = codigo + QLatin1Char(' ') + platform::SinBlancosFinales(fila.evento);
    if (codigo != QLatin1String("000"))
        item += QLatin1String(" - de ") + platform::SinBlancosFinales(fila.origen) + QLatin1String(" a ")
            + platform::SinBlancosFinales(fila.destino);
    return item.leftJustified(kLargoItemEvento, QLatin1Char(' '), true);
}

QStringList ListaEventos(const QList<FilaEvento>& filas, int nTipoAgente)
{
    QStringList lista;
    for (const FilaEvento& fila : filas)
        if (PasaFiltroEventos(fila.id, nTipoAgente))
            lista << ItemEvento(fila);
    return lista;
}

QList<FilaEvento> LeeEventos(tables::Table& eventos)
{
    QList<FilaEvento> filas;
    eventos.Eval([&filas](tables::Table& t) {
        filas << FilaEvento{t.Text("ID"), t.Text("EVENTO"), t.Text("INFORMA"), t.Text("ORIGEN"), t.Text("DESTINO")};
    });
    return filas;
}

bool CargaEventos()
{
    AppState& app = App();
    app.nTipoAgente = static_cast<int>(platform::Val(LeeIni(QStringLiteral("User"), QStringLiteral("tipo"))));
    app.aEventos.clear();
    tables::Session areas;
    tables::Table* eventos = areas.Open(QString::fromLatin1(kTablaEventos), tables::OpenMode::Shared);
    if (!eventos)
        return true;
    app.aEventos = ListaEventos(LeeEventos(*eventos), app.nTipoAgente);
    areas.CloseAll();
    return true;
}

} // namespace shell
