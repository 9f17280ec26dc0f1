#pragma once
#include <QString>
#include <QStringList>

namespace shell {

// One row of the GLN directory GLNS, fields as stored (full width).
struct FilaGln {
    QString gln;    // GLN, 13
    QString nombre; // NOMBRE, 50
    QString cuit;   // CUIT, 11
};

inline constexpr int kAnchoGln = 13;
inline constexpr int kAnchoNombre = 50;
inline constexpr int kAnchoCuit = 11;

// The screens that build a GLN choice list, each with its own entries.
enum class ListaGln { Recepcion, Pendientes, Manual };

// The first entry of a list, standing for no choice.
QString PrimerItemGln(ListaGln lista);
// The entry of one directory row.
QString ItemGln(ListaGln lista, const FilaGln& fila);
// The entry EXISTEGLN appends for a partner it added.
QString ItemGlnAgregado(const QString& gln, const QString& nombre);
// The whole list: first entry, then one entry per row in stored order.
QStringList ListaGlns(ListaGln lista, const QList<FilaGln>& filas);

// Whether a NOMBRE marks the pharmacy's own row: it begins with "GLN PROPIO", case as written.
bool EsNombrePropio(const QString& nombre);
// The settings-screen rule: the GLN the own row must take, or an empty text when it stays as it is.
QString GlnPropioAjustado(const FilaGln& propio, const QString& glnGuardado);

} // namespace shell
