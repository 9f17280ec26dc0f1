#pragma once
// The check of a GLN entry field against the GLN directory, offering to add a GLN it lacks.
#include <QString>

class QComboBox;

namespace tables {
class Session;
}

namespace shell {

// Examines `cGln`: when it is not empty and no GLNS row has it, asks whether to add it and takes the
// partner's name and tax number in the dialog "glnnew"; the new row is appended to GLNS and its entry
// to `lista`. GLNS is opened shared in `areas` when it is not open there, and stays open (the new row
// locked) until the calling screen closes its tables. Always true: the focus may leave the field.
bool ExisteGln(tables::Session& areas, QComboBox* lista, const QString& cGln);

// The manual form's fields: which = 1 examines gln_origen, which = 2 gln_destino.
bool ExisteGln(tables::Session& areas, QComboBox* lista, int which);

} // namespace shell
