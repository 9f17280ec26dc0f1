#include "shell/Eventos.h"

namespace shell {

namespace {

QString SinBlancosFinales(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    return s.left(n);
}

} // namespace

int ValorCodigo(const QString& codigo)
{
    qsizetype i = 0;
    while (i < codigo.size() && codigo.at(i) == QLatin1Char(' '))
        ++i;
    int valor = 0;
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
    return (v > 0 && v <= 350) || v > 450;
}

QString ItemEvento(const FilaEvento& fila)
{
    const QString codigo = fila.id.size() >= 3 ? fila.id : fila.id.rightJustified(3, QLatin1Char('0'));
    QString item = codigo + QLatin1Char(' ') + SinBlancosFinales(fila.evento);
    if (codigo != QLatin1String("000"))
        item += QLatin1String(" - de ") + SinBlancosFinales(fila.origen) + QLatin1String(" a ")
            + SinBlancosFinales(fila.destino);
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

} // namespace shell
