#pragma once
// What the query operations of the pending, history and stock screens reach of their open screen,
// and the steps those screens share: the list with its placeholder row, the progress bar, the pause
// after a query, the date fields and the date texts sent to the service.
#include "kit/Dialog.h"
#include "kit/ListArrayModel.h"
#include "kit/ListControl.h"
#include "kit/ProgressMeter.h"
#include "service/XmlGet.h"
#include "shell/AppState.h"

#include <QDate>
#include <QFont>
#include <QList>
#include <QPointer>
#include <QProgressBar>
#include <QLabel>
#include <QString>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <span>
#include <vector>
#include <string_view>

namespace kit { class EntryField; }

namespace queries {

// The pauses the screens make after a query with the bar shown (tests make them 0).
struct OpcionesConsultas {
    std::chrono::milliseconds pausaPendientes{2000};
    std::chrono::milliseconds pausaHistorico{1000};
    std::chrono::milliseconds pausaStock{1500};
    std::chrono::milliseconds cuadroMedidor{kit::kMeterFrame}; // tests see every move of the bar with 0
};

struct ConsultaPantalla {
    QPointer<kit::ListControl> listado;   // oListado
    QPointer<kit::ListArrayModel> modelo; // the rows it shows
    kit::ProgressMeter medidor;           // oMeter
    QPointer<QLabel> cuenta;              // the row count text
    std::function<void()> refresca;       // the dialog redisplays its entry fields
    std::chrono::milliseconds pausa{0};   // after a query, processing messages
    QString carpetaCopias;                // request and reply copies (the current folder)

    QElapsedTimer volcado;                // when rows were last handed to the list
    QList<kit::PackedRow> porMostrar;     // rows read and not yet handed to the list
    bool reemplazan = false;              // those rows replace the list's
};

// The values of a list reply's elements, read in one pass (service::ListReader). A value that
// several elements take from one place of the reply (a child they lack) is kept once by the list.
class ValoresLista {
public:
    ValoresLista(std::string_view reply, std::span<const std::string_view> etiquetas, bool unaVueltaSinLista,
                 kit::ListArrayModel* modelo);
    // The next element; false when the walk has ended.
    bool Siguiente();
    // The current element's value of etiquetas[i].
    std::string_view Valor(size_t i) const { return lector_.Field(i); }
    // Adds that value to a row.
    void Agrega(kit::PackedRow& fila, size_t i);
    // Adds a text every row of the list holds (kept once by the list).
    void AgregaComun(kit::PackedRow& fila, const QString& texto);
    // The row being built, empty (copy it out with compacted()).
    kit::PackedRow& NuevaFila();

private:
    service::ListReader lector_;
    kit::ListArrayModel* modelo_;
    std::vector<size_t> fuente_;   // per value: where the last one came from
    std::vector<int> compartido_;  // and its shared text, -1 while it has none
    kit::PackedRow fila_;
    int comun_ = -1;               // the shared text of AgregaComun
};

// A list of the screen: the common look and the query screens' own, the list font, the columns.
kit::ListControl* NuevoListado(kit::ListArrayModel* modelo);

// The list becomes its placeholder row alone.
void ListaVacia(ConsultaPantalla& p);
// The rows of the list, and whether a cell holds nothing but blanks.
int Filas(const ConsultaPantalla& p);
bool CeldaVacia(const ConsultaPantalla& p, int fila, int columna);
// A row of values fills the placeholder when `llena` says so, otherwise it is appended. The rows
// reach the list together, once per frame of the bar and with VuelcaFilas.
void PoneFila(ConsultaPantalla& p, kit::PackedRow fila, bool llena);
void VuelcaFilas(ConsultaPantalla& p);
// First row, redrawn, focused.
void ListaAlPrincipio(ConsultaPantalla& p);
// The list report `nTipo` of the rows as they stand (`cEstado`: the history's state line), over
// `owner`; then the list at its first row.
void ImprimeListado(ConsultaPantalla& p, int nTipo, const QString& cEstado, QWidget* owner);

// Waits p.pausa while pending messages are processed.
void Pausa(const ConsultaPantalla& p);

// Sets the count text.
void Cuenta(ConsultaPantalla& p, const QString& texto);

// A date as the service takes it: day and month zero-padded, "/", the year as its plain number
// (pending query) or in four digits (history query). An empty date gives 00/00/0 or 00/00/0000.
QString TextoFecha(const QDate& fecha, bool anioCuatroCifras);
// A date entry field in the form dd/mm/yy (years from 1970), bound to `fecha`. When the user leaves
// it, a text that is no date, or a date `acepta` refuses, keeps the focus in the field. The field
// follows `fecha` when the dialog redisplays it.
void PoneCampoFecha(kit::EntryField* campo, QDate& fecha, std::function<bool(const QDate&)> acepta);
// The range rules of the two date fields: the from-date not after the to-date, and the reverse.
// An empty date comes before every date.
bool FechaNoPosterior(const QDate& fecha, const QDate& limite);
// The from and to date fields of a query screen, bound to `desde` and `hasta`, each checked against
// the other.
void PoneFechasDesdeHasta(kit::EntryField* campoDesde, kit::EntryField* campoHasta, QDate& desde, QDate& hasta);

// A text filter of a query screen: its field, the value it binds, and its picture, or else its width.
struct FiltroTexto {
    int id;
    QString* valor;
    int ancho;
    const char* picture;
};
void PoneFiltros(kit::Dialog& dlg, std::initializer_list<FiltroTexto> filtros);

// A column of a query list.
kit::ListColumn Columna(const char* cabecera, int ancho);

} // namespace queries
