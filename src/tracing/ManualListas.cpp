/*
 * Builds the entries of the manual form's lists, turns a chosen entry back into the value it
 * stands for, and tests event codes against fixed sets. Insurers flow from LeeObrasSociales
 * through ListaObrasSociales into the list, and ObraSocialDeItem later reads an entry back from
 * its first 10 characters, so ItemObraSocial's layout and ObraSocialDeItem's parse must change
 * together.
 */
#include "tracing/ManualListas.h"

#include "platform/Settings.h"
#include "shell/Eventos.h"
#include "tables/Table.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace tracing {

namespace {

constexpr int kLargoMotivo = 31;
constexpr int kAnchoAnmat = 10;

// A number as the table engine's Str() writes it, without blanks: whole numbers without decimals.
QString NumeroSinBlancos(double valor)
{
    // Whole values below 1e15 print with no decimals, e.g. 1234.0 gives "1234"; the bound keeps
    // the cast to qint64 in range. Any other value, such as 12.5, gives "12.50".
    if (std::isfinite(valor) && valor == std::trunc(valor) && std::fabs(valor) < 1e15)
        return QString::number(static_cast<qint64>(valor));
    return QString::number(valor, 'f', 2);
}

} // namespace

bool EsEventoRecepcion(const QString& idEvento)
{
    // Exact text match: a code with extra blanks or another length never matches, so callers must
    // pass it without padding.
    static const QStringList codigos = {"100", "101", "102", "103", "108", "109",
                                        "117", "118", "123", "124", "277", "865"};
    return codigos.contains(idEvento);
}

bool EsEventoPaciente(const QString& idEvento)
{
    static const QStringList codigos = {"110", "111", "112", "125", "126"};
    return codigos.contains(idEvento);
}

bool EsEventoMotivo(const QString& idEvento)
{
    static const QList<int> numeros = {104, 105, 106, 107, 113, 114, 115, 116, 119, 120, 121, 122};
    // Compared as the number shell::ValorCodigo gives for the code, not as text as in the other
    // two tests.
    return numeros.contains(shell::ValorCodigo(idEvento));
}

QString GlnVacio()
{
    return QString(kAnchoGlnManual, QLatin1Char(' '));
}

QString GlnDeItem(int indice, const QString& item)
{
    if (indice <= 0)
        return GlnVacio();
    // Every entry that begins with "glnws" collapses to that word alone, whatever follows it.
    if (item.startsWith(QLatin1String("glnws")))
        return QStringLiteral("glnws");
    // An entry shorter than 13 characters comes back whole, without padding.
    return item.left(kAnchoGlnManual);
}

QStringList ListaMotivos()
{
    QStringList motivos = {
        QStringLiteral("Seleccion de Motivo"),
        QStringLiteral("1 No Solicitado"),
        QStringLiteral("2 Producto sin Cadena de Frio"),
        QStringLiteral("3 Producto Cerca Vencimiento"),
        QStringLiteral("4 Producto Retirado del Mercado"),
        QStringLiteral("5 No Coincide Doc.Fiscal"),
        QStringLiteral("6 OTROS"),
    };
    // Each entry is padded with blanks to 31 characters; leftJustified without truncation would
    // keep a longer one whole.
    for (QString& motivo : motivos)
        motivo = motivo.leftJustified(kLargoMotivo);
    return motivos;
}

QString MotivoDeItem(int indice, const QString& item)
{
    // For "6 OTROS" this gives "6", the value kMotivoOtros holds.
    return indice <= 0 ? QString() : item.left(1);
}

QString ItemObraSocial(const FilaObraSocial& fila)
{
    // For anmat 500 and descr "PLAN" the entry is seven blanks, "500", " - ", "PLAN".
    return NumeroSinBlancos(fila.anmat).rightJustified(kAnchoAnmat) + QStringLiteral(" - ") + fila.descr;
}

QStringList ListaObrasSociales(const QList<FilaObraSocial>& filas)
{
    QStringList items{QString::fromLatin1(kPrimeraObraSocial)};
    for (const FilaObraSocial& fila : filas) {
        // Rows with OS_ANMAT 0 are left out; the first entry is there even when no row is read.
        if (fila.anmat != 0)
            items << ItemObraSocial(fila);
    }
    return items;
}

QString ObraSocialDeItem(int indice, const QString& item)
{
    if (indice <= 0)
        return {};
    // The number is parsed by platform::Val and printed again by NumeroSinBlancos, so the id comes
    // out in the same form the entry was built from.
    return NumeroSinBlancos(platform::Val(item.left(kAnchoAnmat)));
}

QList<FilaObraSocial> LeeObrasSociales(tables::Table& mxobsoc)
{
    // Both fields are checked before any row is read, so a missing field fails with its name
    // rather than partway through.
    for (const char* campo : {"OS_ANMAT", "OS_DESCR"}) {
        if (mxobsoc.FieldIndex(campo) < 0)
            throw std::runtime_error(std::string("MXOBSOC sin el campo ") + campo);
    }
    QList<FilaObraSocial> filas;
    mxobsoc.Eval([&filas](tables::Table& t) { filas.append({t.Number("OS_ANMAT"), t.Text("OS_DESCR")}); });
    return filas;
}

} // namespace tracing
