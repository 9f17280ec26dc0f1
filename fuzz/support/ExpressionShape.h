#pragma once
// The table the expression target evaluates over, shared with the seed writer.
#include "tables/Dbf.h"

namespace fuzz {

// Text, numeric, date, logical and memo fields; with vfp also I, B, Y and T. codePage 850 or 1252.
inline tables::TableShape ExpressionShape(bool vfp, int codePage)
{
    std::vector<tables::FieldDef> fields{
        {QStringLiteral("NOMBRE"), 'C', 12, 0}, {QStringLiteral("CIUDAD"), 'C', 8, 0},
        {QStringLiteral("CANT"), 'N', 10, 2},   {QStringLiteral("CODIGO"), 'N', 5, 0},
        {QStringLiteral("FECHA"), 'D', 8, 0},   {QStringLiteral("ACTIVO"), 'L', 1, 0},
        {QStringLiteral("NOTA"), 'M', 10, 0},
    };
    if (vfp) {
        fields.push_back({QStringLiteral("ENTERO"), 'I', 4, 0});
        fields.push_back({QStringLiteral("DOBLE"), 'B', 8, 0});
        fields.push_back({QStringLiteral("PRECIO"), 'Y', 8, 4});
        fields.push_back({QStringLiteral("MOMENTO"), 'T', 8, 0});
    }
    tables::TableShape shape = tables::MakeShape(QStringLiteral("ventas.dbf"), fields,
                                                 vfp ? tables::Format::VisualFoxPro : tables::Format::FoxPro2);
    shape.codePage = codePage;
    return shape;
}

} // namespace fuzz
