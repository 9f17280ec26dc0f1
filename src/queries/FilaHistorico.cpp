/*
 * Describes the history list: header, width and look of each of its 16 columns, and how one reply
 * element becomes a row. A row's values come from ValoresLista in the order of kElementos, whose
 * positions double as the column indices compared below. A dispensation event replaces the
 * destination name with a fixed text.
 */
#include "queries/FilaHistorico.h"

#include "kit/ListColumn.h"
#include "queries/ConsultasPantalla.h"
#include "shell/ItemGln.h"
#include "platform/Texto.h"

namespace queries {

namespace {

// Reply elements in the order of the columns.
constexpr std::string_view kElementos[] = {
    "_f_transaccion", "_id_transaccion_global", "_id_transaccion", "_d_evento", "_nombre", "_gtin",
    "_numero_serial", "_lote", "_vencimiento", "_n_factura", "_n_remito", "_d_programa", "_gln_destino",
    "_razon_social_destino", "_gln_origen", "_razon_social_origen",
};

} // namespace

QList<kit::ListColumn> ColumnasHistorico()
{
    const QFont negrita = shell::App().oFontBold;
    // Starts from kColumnasHistorico default columns, each then replaced by its index.
    QList<kit::ListColumn> c(kColumnasHistorico);
    c[kHistFecha] = Columna("Fecha de la\r\nTransacción", 80);
    c[kHistIdGlobal] = Columna("Id Global de\r\nTransaccción", 93)
                           .withHeaderColours({QColor(255, 0, 0), Qt::white})
                           .withHeaderFont(negrita)
                           .withFont(negrita);
    c[kHistIdTransaccion] = Columna("Id Unico de\r\nTransacción", 93);
    c[kHistEvento] = Columna("Descripción del Evento", 445);
    c[kHistMedicamento] = Columna("Nombre del\r\nMedicamento", 250);
    c[kHistGtin] = Columna("GTIN", 90);
    c[kHistSerie] = Columna("Número de\r\nSerie", 80);
    c[kHistLote] = Columna("Lote", 50);
    c[kHistVencimiento] = Columna("Vencimiento", 70);
    c[kHistFactura] = Columna("Número de\r\nFactura", 80);
    c[kHistRemito] = Columna("Número de\r\nRemito", 80);
    c[kHistPrograma] = Columna("Programa", 100);
    c[kHistGlnDestino] = Columna("GLN Destino", 100);
    c[kHistRazonDestino] = Columna("Razón Social\r\nDestino", 200);
    c[kHistGlnOrigen] = Columna("GLN Origen", 100);
    c[kHistRazonOrigen] = Columna("Razón Social\r\nOrigen", 200);
    return c;
}

std::span<const std::string_view> ElementosHistorico()
{
    // Passed to ValoresLista, so reader value i is column i.
    return kElementos;
}

kit::PackedRow FilaHistoricoDe(ValoresLista& valores)
{
    // The event's text less its trailing blanks begins so exactly when the text itself does.
    const bool dispensacion = valores.Valor(kHistEvento).starts_with("DISPENSACION");
    kit::PackedRow& fila = valores.NuevaFila();
    for (size_t i = 0; i < std::size(kElementos); ++i) {
        // That reply value is never read into the row, so its column's shared-value tracking stays
        // untouched.
        if (i == kHistRazonDestino && dispensacion)
            fila.addText(std::string_view("PACIENTE"));
        else
            valores.Agrega(fila, i);
    }
    // The row is ValoresLista's reused buffer, so a compacted copy is returned.
    return fila.compacted();
}

} // namespace queries
