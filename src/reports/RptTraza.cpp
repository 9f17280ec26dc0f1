/*
 * Builds the four trace list reports as kit::Report objects and shows them in the print preview.
 * DefinicionDe picks a subtitle and a column set by report number, and each column pairs its
 * heading lines and width with a Valor closure that reads a Cursor. DefineInforme points one
 * shared Cursor at either the list's rows (reports 1 to 3) or the open table (report 4), wraps
 * every Valor around it, and installs a Recorrido that advances that same cursor. Column values
 * and the walk must therefore share one Cursor. RptTraza then runs the built report in the
 * preview.
 */
#include "reports/RptTraza.h"

#include "kit/Busy.h"
#include "kit/Guarded.h"
#include "kit/MessageBoxes.h"
#include "kit/PrinterDevice.h"
#include "kit/Report.h"
#include "mxtraza/MxTraza.h"
#include "platform/Clock.h"
#include "reports/Preview.h"
#include "shell/ColumnasFilas.h"
#include "tables/Table.h"
#include "platform/Texto.h"

#include <functional>
#include <vector>

namespace reports {

namespace {

namespace mx = mxtraza;

// Indexes into kFuentes: kPrimerTitulo picks the first entry, kNombreInforme the second and
// kEstandar the third, so the two must stay in the same order.
enum Fuente { kPrimerTitulo, kNombreInforme, kEstandar };

const std::vector<kit::ReportFont> kFuentes = {
    {QStringLiteral("ARIAL"), 11, true},
    {QStringLiteral("ROMAN"), 8, true},
    {QStringLiteral("ARIAL"), 7, false},
};

// The current row of the walk, read by the columns.
struct Cursor {
    // Set only for reports 1 to 3; it is null for report 4, which reads tabla instead.
    const QList<shell::Fila>* filas = nullptr;
    // One-based position of the current row. It starts at 1 for the first row, and the list walk
    // stops once it passes the list size.
    int posicion = 1;
    // Set only for report 4; the columns read its current record by field name.
    tables::Table* tabla = nullptr;

    // The column of the current row (a value of the row's enumeration in shell/ColumnasFilas.h).
    QString Columna(int columna) const
    {
        // Needs posicion within 1 to the list size, which the walk's test checks before each row
        // is read.
        const shell::Fila& fila = filas->at(posicion - 1);
        // An index outside the row's values gives an empty cell instead of failing; for example, a
        // row of 5 values asked for column 7 gives "".
        return columna >= 0 && columna < fila.size() ? fila.at(columna).toString() : QString();
    }
};

using Valor = std::function<QString(const Cursor&)>;

// titulos are the heading lines stacked over the column, and tamano is the width handed to the
// report.
struct Columna {
    QStringList titulos;
    Valor valor;
    int tamano;
};

// Only blanks, tabs, carriage returns and line feeds count as empty, and an empty string is empty.
bool Vacio(const QString& text)
{
    for (QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            return false;
    return true;
}

Valor Col(int n)
{
    return [n](const Cursor& c) { return c.Columna(n); };
}

Valor Min(int n)
{
    return [n](const Cursor& c) { return Minusculas(c.Columna(n)); };
}

// Keeps only the first ten characters of the date column, so anything after them, such as a time,
// is dropped.
Valor Primeros10(int n)
{
    return [n](const Cursor& c) { return c.Columna(n).left(10); };
}

// Shows the invoice unless it is blank, in which case the delivery-note column is shown; for
// example, invoice "   " with remito "R-12" gives "R-12".
Valor FacturaORemito(int factura, int remito)
{
    return [=](const Cursor& c) {
        const QString f = c.Columna(factura);
        return Vacio(f) ? c.Columna(remito) : f;
    };
}

// A product starting with '*' is kept exactly as it is, capitals included; any other product is
// lowercased.
Valor ProductoRecepcion(int n)
{
    return [n](const Cursor& c) {
        const QString p = c.Columna(n);
        return p.startsWith(QLatin1Char('*')) ? p : Minusculas(p);
    };
}

// Only the pointer is captured, so the name it points to must live as long as the report.
Valor Campo(const char* nombre)
{
    return [nombre](const Cursor& c) { return c.tabla->Text(nombre); };
}

// An invalid date gives an empty cell rather than text.
QString FechaCorta(const QDate& fecha)
{
    return fecha.isValid() ? fecha.toString(QStringLiteral("dd/MM/yy")) : QString();
}

// The columns print left to right in this order. Their indices are values of the pending list's
// row enumeration.
std::vector<Columna> ColumnasPendientes()
{
    using namespace shell;
    return {
        {{QStringLiteral("Fecha")}, Primeros10(kPendFecha), 8},
        {{QStringLiteral("Nro.Global")}, Col(kPendIdGlobal), 8},
        {{QStringLiteral("Numero de"), QStringLiteral("Transaccion")}, Col(kPendIdTransaccion), 9},
        {{QStringLiteral("GTIN")}, Col(kPendGtin), 12},
        {{QStringLiteral("Nro.Serie")}, Col(kPendSerie), 10},
        {{QStringLiteral("Producto")}, Min(kPendMedicamento), 20},
        {{QStringLiteral("GLN Origen")}, Col(kPendGlnOrigen), 11},
        {{QStringLiteral("Razon Social"), QStringLiteral("Origen")}, Min(kPendRazonOrigen), 15},
        {{QStringLiteral("Evento")}, Min(kPendEvento), 38},
        {{QStringLiteral("Factura"), QStringLiteral("Remito")}, FacturaORemito(kPendFactura, kPendRemito), 11},
        {{QStringLiteral("Numero de"), QStringLiteral("Confirmacion")}, Col(kPendConfirmacion), 11},
    };
}

std::vector<Columna> ColumnasHistorico()
{
    using namespace shell;
    return {
        {{QStringLiteral("Fecha")}, Primeros10(kHistFecha), 8},
        {{QStringLiteral("Nro.Global")}, Col(kHistIdGlobal), 8},
        {{QStringLiteral("Numero de"), QStringLiteral("Transaccion")}, Col(kHistIdTransaccion), 9},
        {{QStringLiteral("Evento")}, Min(kHistEvento), 38},
        {{QStringLiteral("Producto")}, Min(kHistMedicamento), 18},
        {{QStringLiteral("GTIN")}, Col(kHistGtin), 12},
        {{QStringLiteral("Nro.Serie")}, Col(kHistSerie), 13},
        {{QStringLiteral("Vencimiento")}, Col(kHistVencimiento), 9},
        {{QStringLiteral("Factura"), QStringLiteral("Remito")}, FacturaORemito(kHistFactura, kHistRemito), 11},
        {{QStringLiteral("Razon Social"), QStringLiteral("Origen")}, Min(kHistRazonOrigen), 20},
    };
}

std::vector<Columna> ColumnasRecepcion()
{
    using namespace shell;
    return {
        {{QStringLiteral("Numero de"), QStringLiteral("Transaccion")}, Col(kIdTransaccion), 9},
        {{QStringLiteral("Fecha")}, Primeros10(kFechaEvento), 8},
        {{QStringLiteral("GTIN")}, Col(kGtin), 12},
        {{QStringLiteral("Nro.Serie")}, Col(kNumeroSerial), 12},
        {{QStringLiteral("Producto")}, ProductoRecepcion(kMedicamento), 15},
        {{QStringLiteral("GLN Origen")}, Col(kGlnOrigen), 11},
        {{QStringLiteral("Razon Social"), QStringLiteral("Origen")}, Min(kRazonSocialOrigen), 15},
        {{QStringLiteral("GLN Destino")}, Col(kGlnDestino), 11},
        {{QStringLiteral("Evento")}, Min(kDescripcionEvento), 33},
        {{QStringLiteral("Vencimiento")}, Col(kVencimiento), 8},
        {{QStringLiteral("Factura")}, Col(kFactura), 11},
        {{QStringLiteral("Nro.Global")}, Col(kIdTransaccionGlobal), 8},
        {{QStringLiteral("Nro.Confirmacion")}, Col(kIdTransacAsociada), 8},
    };
}

// Unlike the others, this report reads the table's current record by field name rather than a list
// row by position. The product is cut to 30 characters to match its width of 30.
std::vector<Columna> ColumnasVentas()
{
    return {
        {{QStringLiteral("Numero de"), QStringLiteral("Transaccion")}, Campo(mx::kNroTran), 9},
        {{QStringLiteral("Fecha"), QStringLiteral("de Venta")},
         [](const Cursor& c) { return FechaCorta(c.tabla->Date(mx::kFechaOp)); }, 8},
        {{QStringLiteral("Hora")}, Campo(mx::kHora), 4},
        {{QStringLiteral("GTIN")}, Campo(mx::kGtin), 12},
        {{QStringLiteral("Nro.Serie")}, Campo(mx::kNroSerie), 12},
        {{QStringLiteral("Producto")}, [](const Cursor& c) { return c.tabla->Text(mx::kProducto).left(30); }, 30},
        {{QStringLiteral("Codigo O.S")}, Campo(mx::kCodOs), 10},
        {{QStringLiteral("Numero"), QStringLiteral("Afiliado")}, Campo(mx::kNroAf), 10},
        {{QStringLiteral("Numero"), QStringLiteral("Factura")}, Campo(mx::kNroTick), 11},
    };
}

struct Definicion {
    QString subtitulo;
    std::vector<Columna> columnas;
};

// Any number other than 1 to 4 throws, so DefineInforme fails here before it checks its source.
Definicion DefinicionDe(int nTipo)
{
    switch (nTipo) {
    case 1:
        return {QStringLiteral("CONSULTA DE TRANSACCIONES PENDIENTES"), ColumnasPendientes()};
    case 2:
        return {QStringLiteral("CONSULTA DE HISTORICO DE TRANSACCIONES"), ColumnasHistorico()};
    case 3:
        return {QStringLiteral("RECEPCION DE PEDIDOS"), ColumnasRecepcion()};
    case 4:
        return {QStringLiteral("LISTADO DE VENTAS A TRAZAR"), ColumnasVentas()};
    default:
        throw kit::Error(QStringLiteral("No such report: %1").arg(nTipo));
    }
}

// Report 1 yields five lines: "TRAZABILIDAD", the subtitle, a blank line, the issue date and a
// blank line. Report 2 adds a sixth line, placed third, with the consulted state trimmed of
// trailing blanks.
QStringList Titulos(int nTipo, const QString& subtitulo, const QString& cEstado)
{
    QStringList titulos{QStringLiteral("TRAZABILIDAD"), subtitulo};
    if (nTipo == 2)
        titulos << QStringLiteral("OPERACIONES CONSULTADAS: ") + platform::SinBlancosFinales(cEstado);
    titulos << QString()
            << QStringLiteral("FECHA DE EMISION: ") + FechaCorta(platform::Clock::Today())
            << QString();
    return titulos;
}

// The walk: the list's rows by position (the placeholder included); the table from its current row
// to its end, through its filter, rows marked deleted skipped.
kit::ReportRows Recorrido(const std::shared_ptr<Cursor>& cursor)
{
    // List walk: the test passes while posicion is at most the list size, so an empty list gives
    // no rows. The count handed over is the list size.
    if (cursor->filas) {
        return {[cursor] { return cursor->posicion <= cursor->filas->size(); },
                [cursor] { ++cursor->posicion; }, int(cursor->filas->size())};
    }
    // Table walk: it starts at the table's current record, not its first. The test skips deleted
    // records before each row, so RecCount can be more than the number of rows printed.
    tables::Table* t = cursor->tabla;
    return {[t] {
                while (!t->Eof() && t->Deleted())
                    t->Skip();
                return !t->Eof();
            },
            [t] { t->Skip(); }, int(t->RecCount())};
}

} // namespace

QString Minusculas(const QString& text)
{
    QString result = text;
    // Only ASCII A to Z change, so accented capitals such as 'Á' stay as they are.
    for (QChar& c : result)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    return result;
}

QString NombreDocumento(int nTipo)
{
    switch (nTipo) {
    case 1:
        return QStringLiteral("TRANSACCIONES PENDIENTES");
    case 2:
        return QStringLiteral("HISTORICO DE TRANSACCIONES");
    case 3:
        return QStringLiteral("CONSULTA DE RECEPCION DE PEDIDOS");
    case 4:
        return QStringLiteral("VENTAS A TRAZAR");
    default:
        return {};
    }
}

std::unique_ptr<kit::Report> DefineInforme(int nTipo, const QString& cEstado, const FuenteInforme& fuente)
{
    const Definicion def = DefinicionDe(nTipo);
    // Report 4 needs the table and the others need the list. The pointer the report does not use
    // is ignored.
    if (nTipo == 4 ? !fuente.tabla : !fuente.filas)
        throw kit::Error(QStringLiteral("Report %1 has no rows to read").arg(nTipo));

    auto informe = std::make_unique<kit::Report>(Titulos(nTipo, def.subtitulo, cEstado), kFuentes, kEstandar);
    // The page number is right-justified to four characters; for example, page 7 prints "Pag:
    // 7".
    informe->SetPageHeader([](int pagina) { return QStringLiteral("Pag:") + QString::number(pagina).rightJustified(4); });
    informe->SetLeftMargin(kit::PrinterDevice::kResolution / 2);
    informe->SetPenPoints(0.7);
    // Every column closure and the walk hold this same cursor, so each advance of the walk changes
    // what every column reads next.
    auto cursor = std::make_shared<Cursor>();
    // Exactly one source is set, and Recorrido chooses its branch by whether filas is null.
    cursor->filas = nTipo == 4 ? nullptr : fuente.filas;
    cursor->tabla = nTipo == 4 ? fuente.tabla : nullptr;
    for (const Columna& c : def.columnas)
        informe->AddColumn({c.titulos, [cursor, valor = c.valor] { return valor(*cursor); }, c.tamano});
    informe->SetRows(Recorrido(cursor));
    informe->SetTitleFont(0, kPrimerTitulo);
    informe->SetTitleFont(1, kNombreInforme);
    // Report 2's state line, at index 2, also takes the report-name font.
    if (nTipo == 2)
        informe->SetTitleFont(2, kNombreInforme);
    return informe;
}

bool RptTraza(int nTipo, const QString& cEstado, const FuenteInforme& fuente, QWidget* owner)
{
    // Errors from DefineInforme reach the caller, since nothing is caught here.
    std::unique_ptr<kit::Report> informe = DefineInforme(nTipo, cEstado, fuente);
    // The printer device produced by the preview run is moved on to RPreview.
    kit::RunReportPreview(*informe, NombreDocumento(nTipo), owner, RutaBibliotecaPreview(),
                          [](std::unique_ptr<kit::PrinterDevice> device) { RPreview(std::move(device)); });
    // It returns true every time it returns; a failure shows up only as an exception from
    // DefineInforme.
    return true;
}

} // namespace reports
