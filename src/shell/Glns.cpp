/*
 * Reads and updates the GLNS directory through an open tables::Table. LeeGlns walks the visible
 * rows with Eval into FilaGln values, and CargaListaGlns passes them to ListaGlns to build a
 * screen's list. The two own-row rules locate a row whose NOMBRE begins with "GLN PROPIO", then
 * lock it or append a row before Put and Commit. All of these functions move the current row.
 */
#include "shell/Glns.h"

#include "tables/Table.h"
#include "platform/Texto.h"

namespace shell {

namespace {

bool EsFilaPropia(const tables::Table& t)
{
    return EsNombrePropio(t.Text("NOMBRE"));
}

FilaGln FilaActual(const tables::Table& glns)
{
    return {glns.Text("GLN"), glns.Text("NOMBRE"), glns.Text("CUIT")};
}

} // namespace

QList<FilaGln> LeeGlns(tables::Table& glns)
{
    QList<FilaGln> filas;
    glns.Eval([&filas](tables::Table& t) { filas << FilaActual(t); });
    return filas;
}

QStringList CargaListaGlns(tables::Table& glns, ListaGln lista)
{
    return ListaGlns(lista, LeeGlns(glns));
}

bool AjustaGlnPropio(tables::Table& glns, const QString& glnGuardado)
{
    if (!glns.Locate(EsFilaPropia))
        return false;
    const QString nuevo = GlnPropioAjustado(FilaActual(glns), glnGuardado);
    // An empty result means the row already fits or no GLN is stored, so no lock is taken.
    if (nuevo.isEmpty() || !glns.Lock())
        return false;
    glns.Put("GLN", nuevo);
    glns.Commit();
    return true;
}

GlnPropioFormulario CompletaGlnPropio(tables::Table& glns, const QString& glnGuardado)
{
    if (glns.Locate(EsFilaPropia)) {
        // A non-blank GLN is kept as it is, even when it differs from the stored one.
        if (!glns.Text("GLN").trimmed().isEmpty())
            return GlnPropioFormulario::SinCambio;
        if (!glns.Lock())
            return GlnPropioFormulario::Rechazado;
        glns.Put("GLN", platform::SinBlancosFinales(glnGuardado));
        glns.Commit();
        return GlnPropioFormulario::Escrito;
    }
    if (!glns.Append())
        return GlnPropioFormulario::Rechazado;
    glns.Put("NOMBRE", QStringLiteral("GLN PROPIO DE LA FARMACIA"));
    // Unlike the filled-in row, the appended row takes the stored GLN without trimming it.
    glns.Put("GLN", glnGuardado);
    glns.Commit();
    return GlnPropioFormulario::Agregado;
}

} // namespace shell
