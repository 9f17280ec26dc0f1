#include "shell/Glns.h"

#include "tables/Table.h"

namespace shell {

namespace {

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
    const bool hay = glns.Locate([](const tables::Table& t) {
        return t.Text("NOMBRE").startsWith(QLatin1String("GLN PROPIO"));
    });
    if (!hay)
        return false;
    const QString nuevo = GlnPropioAjustado(FilaActual(glns), glnGuardado);
    if (nuevo.isEmpty() || !glns.Lock())
        return false;
    glns.Put("GLN", nuevo);
    glns.Commit();
    return true;
}

} // namespace shell
