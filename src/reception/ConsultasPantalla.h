#pragma once
// What the query operations of the pending, history and stock screens reach of their open screen,
// and the steps those screens share: the list with its placeholder row, the progress bar, the pause
// after a query, the date fields and the date texts sent to the service.
#include "kit/Dialog.h"
#include "kit/ListArrayModel.h"
#include "kit/ListControl.h"
#include "kit/ProgressMeter.h"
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
#include <string_view>

namespace kit { class EntryField; }

namespace reception {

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
};

// A list of the screen: the common look and the query screens' own, the list font, the columns.
kit::ListControl* NuevoListado(kit::ListArrayModel* modelo);

// The list becomes its placeholder row alone.
void ListaVacia(ConsultaPantalla& p);
// The rows of the list, and whether a cell holds nothing but blanks.
int Filas(const ConsultaPantalla& p);
bool CeldaVacia(const ConsultaPantalla& p, int fila, int columna);
// A row of values fills the placeholder when `llena` says so, otherwise it is appended.
void PoneFila(ConsultaPantalla& p, shell::Fila fila, bool llena);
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

// A reply element (text of its first occurrence in `slice`) as the rows keep it.
QString Valor(std::string_view etiqueta, std::string_view slice);
// A column of a query list.
kit::ListColumn Columna(const char* cabecera, int ancho);

} // namespace reception
