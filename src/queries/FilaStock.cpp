#include "queries/FilaStock.h"

#include "kit/ListColumn.h"
#include "queries/ConsultasPantalla.h"

namespace queries {

QList<kit::ListColumn> ColumnasStock()
{
    QList<kit::ListColumn> c(kColumnasStock);
    c[kStockGtin] = Columna("GTIN", 90);
    c[kStockSerie] = Columna("Número\r\nSerie", 90);
    c[kStockMedicamento] = Columna("Nombre del Medicamento", 150);
    c[kStockPresentacion] = Columna("Contenido del\r\nEnvase", 150);
    c[kStockForma] = Columna("Presentación", 175);
    return c;
}

shell::Fila FilaStockDe(const QString& gtin, std::string_view slice)
{
    return {gtin, Valor("serie", slice), Valor("nombre", slice), Valor("presentacion", slice), Valor("forma", slice)};
}

} // namespace queries
