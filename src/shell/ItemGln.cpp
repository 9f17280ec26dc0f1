/*
 * Builds the text entries of the GLN choice lists and the own-row rule. Each row entry starts from
 * the full-width GLN, a blank and the full-width name, 13 + 1 + 50 = 64 characters. Each ListaGln
 * kind then pads that text, lower-cases it or keeps it as it is. A whole list is the kind's first
 * entry followed by one entry per row.
 */
#include "shell/ItemGln.h"
#include "platform/Texto.h"

namespace shell {

namespace {

constexpr int kLargoLista = 64;

// GLN and name as stored: each field at its full width.
QString GlnYNombre(const FilaGln& fila)
{
    return fila.gln.leftJustified(kAnchoGln, QLatin1Char(' '), true) + QLatin1Char(' ')
        + fila.nombre.leftJustified(kAnchoNombre, QLatin1Char(' '), true);
}

} // namespace

QString PrimerItemGln(ListaGln lista)
{
    switch (lista) {
    case ListaGln::Recepcion:
        // Padded to the 64 characters of the Recepcion rows; the Manual heading is left unpadded.
        return QStringLiteral("SELECCIONE GLN DE ORIGEN").leftJustified(kLargoLista);
    case ListaGln::Pendientes:
        return QStringLiteral("Seleccione GLN de Origen").leftJustified(kLargoLista);
    case ListaGln::Manual:
        return QStringLiteral("Selección de GLN");
    }
    return {};
}

QString ItemGln(ListaGln lista, const FilaGln& fila)
{
    switch (lista) {
    case ListaGln::Recepcion:
        // GlnYNombre is already 64 characters long, so this leaves it unchanged.
        return GlnYNombre(fila).leftJustified(kLargoLista, QLatin1Char(' '), true);
    case ListaGln::Pendientes:
        // Lower-cased, so names stored in capitals show in small letters.
        return GlnYNombre(fila).toLower();
    case ListaGln::Manual:
        return GlnYNombre(fila);
    }
    return {};
}

QString ItemGlnAgregado(const QString& gln, const QString& nombre)
{
    // Trailing blanks dropped from both parts, unlike the full-width entries of a loaded list.
    return platform::SinBlancosFinales(gln) + QLatin1Char(' ') + platform::SinBlancosFinales(nombre);
}

QStringList ListaGlns(ListaGln lista, const QList<FilaGln>& filas)
{
    QStringList items{PrimerItemGln(lista)};
    for (const FilaGln& fila : filas)
        items << ItemGln(lista, fila);
    return items;
}

bool EsNombrePropio(const QString& nombre)
{
    return nombre.startsWith(QLatin1String("GLN PROPIO"));
}

QString GlnPropioAjustado(const FilaGln& propio, const QString& glnGuardado)
{
    const QString guardado = platform::SinBlancosFinales(glnGuardado);
    if (guardado.isEmpty())
        return {};
    // A prefix test on the trimmed row GLN. A stored "779" against the row GLN "7791234567890"
    // leaves the row as it is. A row GLN of blanks trims to empty, fails the test and takes "779".
    if (platform::SinBlancosFinales(propio.gln).startsWith(guardado))
        return {};
    return guardado;
}

} // namespace shell
