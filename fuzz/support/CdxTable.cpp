/*
 * Builds the table the cdx target works on: it creates the four fields in the FoxPro2 format, then
 * fills kCdxRows rows with the table held exclusive. NAME repeats every five rows, AMOUNT is i *
 * 1.5 - 4 (row 1: -2.5), WHEN is day i of one month, and OK is true on even rows.
 */
#include "support/CdxTable.h"

#include "tables/Table.h"

#include <QDate>

namespace fuzz {

void MakeCdxTable(const QString& path)
{
    tables::Table::Create(path,
                          {{QStringLiteral("NAME"), 'C', 10, 0}, {QStringLiteral("AMOUNT"), 'N', 8, 2},
                           {QStringLiteral("WHEN"), 'D', 8, 0}, {QStringLiteral("OK"), 'L', 1, 0}},
                          tables::Format::FoxPro2);
    auto t = tables::Table::Open(path, tables::OpenMode::Exclusive);
    for (int i = 1; i <= kCdxRows; ++i) {
        t->Append();
        t->Put(QStringLiteral("NAME"), QStringLiteral("fila %1").arg(i % 5));
        t->Put(QStringLiteral("AMOUNT"), i * 1.5 - 4);
        t->Put(QStringLiteral("WHEN"), QDate(2024, 1, i));
        t->Put(QStringLiteral("OK"), i % 2 == 0);
    }
    t->Close();
}

} // namespace fuzz
