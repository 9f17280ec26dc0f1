#pragma once
// The lists and code rules of the manual event form: which events are receptions, patient or
// motive events, the motive and insurer lists, and what each list entry puts into its value.
#include <QString>
#include <QStringList>

namespace tables {
class Table;
}

namespace tracing {

// Reception events: the send confirms the pending transaction instead of posting the event.
bool EsEventoRecepcion(const QString& idEvento);
// Events of a patient: insurer and affiliate instead of a destination.
bool EsEventoPaciente(const QString& idEvento);
// Events that carry a return motive, compared by the number the code starts with.
bool EsEventoMotivo(const QString& idEvento);

inline constexpr int kAnchoGlnManual = 13;
// 13 blanks: no GLN.
QString GlnVacio();

// The GLN an origin or destination list entry stands for: blanks for the first entry, "glnws" for
// an entry starting so, else the entry's first 13 characters.
QString GlnDeItem(int indice, const QString& item);

// The seven entries of the motive list, 31 characters each.
QStringList ListaMotivos();
// The motive code of an entry: empty for the first, else its first character.
QString MotivoDeItem(int indice, const QString& item);
inline constexpr char kMotivoOtros[] = "6";

// One row of the insurer table MXOBSOC.
struct FilaObraSocial {
    double anmat = 0; // OS_ANMAT: the insurer's id at the service; 0 = none
    QString descr;    // OS_DESCR as stored
};

inline constexpr char kPrimeraObraSocial[] = "Seleccion de Obra Social";
// An insurer entry: OS_ANMAT right-aligned in 10, " - ", OS_DESCR as stored.
QString ItemObraSocial(const FilaObraSocial& fila);
// The insurer list: the first entry, then one per row whose OS_ANMAT is not 0, in table order.
QStringList ListaObrasSociales(const QList<FilaObraSocial>& filas);
// The insurer id of an entry: empty for the first, else the number its first 10 characters hold.
QString ObraSocialDeItem(int indice, const QString& item);

// The visible rows of the open MXOBSOC from the first; throws std::runtime_error when a field is missing.
QList<FilaObraSocial> LeeObrasSociales(tables::Table& mxobsoc);

} // namespace tracing
