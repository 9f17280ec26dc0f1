/*
 * Describes the pending list: two check-box columns, fourteen columns filled from reply elements,
 * then a confirmation-number column. FilaPendienteDe builds each row in that column order, so the
 * two boxes, the values of kElementos and the final blank must stay in step with the column
 * indices. The medicine column's colour depends on a row text the caller supplies.
 */
#include "queries/FilaPendiente.h"

#include "kit/ListColumn.h"
#include "queries/ConsultasPantalla.h"

namespace queries {

namespace {

// Children of <list> in the order of columns 3 to 16.
constexpr std::string_view kElementos[] = {
    "_id_transaccion_global", "_f_transaccion", "_gtin", "_numero_serial", "_nombre",
    "_gln_origen", "_razon_social_origen", "_gln_destino", "_razon_social_destino", "_d_evento",
    "_vencimiento", "_n_factura", "_n_remito", "_id_transaccion",
};

const QColor kRojo(255, 0, 0);

} // namespace

QList<kit::ListColumn> ColumnasPendiente(std::function<QString(int fila)> medicamento)
{
    QList<kit::ListColumn> c(kColumnasPendiente);
    c[kPendConfirmar] = kit::ListColumn::check(QStringLiteral("Confirmar\r\nTransacc."), 55);
    // The alert column has a red header and a pale red background on every row.
    c[kPendAlertar] = kit::ListColumn::check(QStringLiteral("Alertar\r\nTransacc."), 55)
                          .withHeaderColours({kRojo, Qt::white})
                          .withColours([](int) { return kit::ListColours{Qt::black, QColor(255, 236, 237)}; });
    c[kPendIdGlobal] = Columna("Número de\r\nTransac.Global", 75);
    c[kPendFecha] = Columna("Fecha\r\nTransacción", 85);
    c[kPendGtin] = Columna("GTIN", 80);
    c[kPendSerie] = Columna("Número\r\nSerie", 80);
    // The function, copied into the callback, gives a row's medicine text; one starting with '*'
    // prints red, and with no function every row stays black.
    c[kPendMedicamento] = Columna("Descripción del Medicamento", 200).withColours([medicamento](int fila) {
        const bool rechazo = medicamento && medicamento(fila).startsWith(QLatin1Char('*'));
        return kit::ListColours{rechazo ? kRojo : QColor(Qt::black), QColor()};
    });
    c[kPendGlnOrigen] = Columna("GLN Origen", 80);
    c[kPendRazonOrigen] = Columna("Razón Social\r\nOrigen", 200);
    c[kPendGlnDestino] = Columna("GLN Destino", 80);
    c[kPendRazonDestino] = Columna("Razón Social\r\nDestino", 200);
    c[kPendEvento] = Columna("Evento Analizado", 400);
    c[kPendVencimiento] = Columna("Fecha\r\nVencimiento", 70);
    c[kPendFactura] = Columna("Número\r\nFactura", 90);
    c[kPendRemito] = Columna("Número\r\nRemito", 90);
    c[kPendIdTransaccion] = Columna("Número de\r\nTransacción", 90);
    c[kPendConfirmacion] = Columna("Número de\r\nConfirmación", 90);
    return c;
}

std::span<const std::string_view> ElementosPendiente()
{
    return kElementos;
}

kit::PackedRow FilaPendienteDe(ValoresLista& valores)
{
    kit::PackedRow& fila = valores.NuevaFila();
    // The confirm and alert boxes start unchecked.
    fila.addBool(false);
    fila.addBool(false);
    for (size_t i = 0; i < std::size(kElementos); ++i)
        valores.Agrega(fila, i);
    // The confirmation number starts as a single blank.
    fila.addText(std::string_view(" "));
    // The row is ValoresLista's reused buffer, so a compacted copy is returned.
    return fila.compacted();
}

} // namespace queries
