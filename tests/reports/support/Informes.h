#pragma once
// Fixtures of the report tests: rows of the three lists, a sales table, rendering to page files and
// reading them back, and the PDF printer of the print service.
#include "support/PageReader.h"
#include "kit/PrinterDevice.h"
#include "shell/AppState.h"

#include <QDate>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace tables {
class Table;
}

namespace prueba {

// A row of `columnas` columns: the first `logicas` false, the others one blank, then `valores`
// (column number -> text) put in.
shell::Fila Fila(int columnas, const QList<QPair<int, QString>>& valores = {}, int logicas = 2);
// The placeholder row of a list of `columnas` columns, the first `logicas` of them logical.
shell::Fila Vacia(int columnas, int logicas = 2);

// Renders report `nTipo` over `filas` (reports 1 to 3) or `tabla` (report 4) on an A4 device with no
// printer behind it; the device keeps the page files.
std::unique_ptr<kit::PrinterDevice> Renderiza(int nTipo, const QList<shell::Fila>* filas,
                                              tables::Table* tabla = nullptr, const QString& cEstado = {});
// The preview library beside the test program.
QString BibliotecaPreview();
// A pending-transactions report of `filas` rows (about 46 a landscape page).
std::unique_ptr<kit::PrinterDevice> PaginasPendientes(int filas);
// A pending-transactions report (landscape) of `filas` rows with a value in every column.
std::unique_ptr<kit::PrinterDevice> PendientesCompletas(int filas);
// A sales-list report (portrait) of `filas` rows whose serials are "S1", "S2"...
std::unique_ptr<kit::PrinterDevice> VentasCompletas(int filas);
// What `programa` writes on its standard output (it is given 60 seconds).
QString Salida(const QString& programa, const QStringList& argumentos);
// The text lines of page `pagina` (from 1).
QStringList Lineas(const kit::PrinterDevice& device, int pagina);

// The sales table in a temporary folder.
class TablaVentas {
public:
    // `filas` rows whose serials are "S1", "S2"...; `borradas` numbers marked deleted.
    TablaVentas(int filas, const QList<int>& borradas = {});
    tables::Table& Tabla() { return *tabla_; }

private:
    QTemporaryDir dir_;
    std::unique_ptr<tables::Table> tabla_;
};

// The PDF printer queue of the print service, or empty when there is none (the test then skips).
QString ImpresoraPdf();
// The text of the newest PDF of the PDF printer's output folder written after `desde`, waiting up to
// four minutes for it to be written whole; empty when none came.
QString TextoPdfNuevo(const QDateTime& desde);
// The newest PDF of the PDF printer's output folder written after `desde` whose name holds
// `nombre`, waiting for it up to 60 seconds; empty when none came.
QString PdfNuevo(const QDateTime& desde, const QString& nombre);

// A word of a PDF page as pdftotext -bbox places it, in points from the sheet's top-left corner.
struct PalabraPdf {
    QString texto;
    QRectF caja;
};
// The words of page 1 of `pdf`, and the sheet's size in points in `hoja`.
QList<PalabraPdf> PalabrasPdf(const QString& pdf, QSizeF* hoja);

} // namespace prueba
