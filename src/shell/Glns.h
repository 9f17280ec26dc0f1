#pragma once
// The GLN directory GLNS, opened shared by name in the working folder; never created by the program.
#include "shell/ItemGln.h"

#include <QStringList>

namespace tables {
class Table;
}

namespace shell {

inline constexpr char kTablaGlns[] = "GLNS";

// The visible rows from the first, fields at full width; the current row moves.
QList<FilaGln> LeeGlns(tables::Table& glns);

// A screen's GLN choice list from the open directory.
QStringList CargaListaGlns(tables::Table& glns, ListaGln lista);

// The settings-screen rule for the pharmacy's own row: when the row exists, the stored GLN is not empty
// and the row's GLN does not begin with it, the row is locked and takes the stored GLN (trimmed).
// A refused lock leaves the row unchanged. True when the row was written.
bool AjustaGlnPropio(tables::Table& glns, const QString& glnGuardado);

// The manual form's rule for the own row: an own row with a blank GLN is locked and takes the stored
// GLN (trimmed); with no own row, a row "GLN PROPIO DE LA FARMACIA" is appended with the stored GLN.
// The lock (or the appended row's) stays until GLNS is closed.
enum class GlnPropioFormulario {
    SinCambio, // the own row already has a GLN
    Escrito,   // the own row's blank GLN was filled
    Agregado,  // the own row was appended
    Rechazado, // the row or append lock was refused; nothing changed
};
GlnPropioFormulario CompletaGlnPropio(tables::Table& glns, const QString& glnGuardado);

} // namespace shell
