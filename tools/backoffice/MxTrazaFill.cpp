/*
 * Fills an MXTRAZA with generated units of one product. CreateGeneratedMxTraza creates a FoxPro 2
 * table with the MXTRAZA fields, opens it exclusive and hands it to AppendGeneratedUnits. That
 * appends one row per unit, all dated today, and marks rows by their 1-based number as FillMarks
 * asks.
 */
#include "backoffice/MxTrazaFill.h"

#include "mxtraza/MxTraza.h"
#include "platform/Clock.h"

namespace backoffice {

namespace {
// Rows count from 1, so with n = 3 rows 3, 6 and 9 match. An n of 0 or below matches no row and
// never reaches i % n.
bool Every(int n, int i) { return n > 0 && i % n == 0; }
} // namespace

void AppendGeneratedUnits(tables::Table& t, int rows, const FillMarks& marks)
{
    using namespace mxtraza;
    const QDate today = platform::Clock::Today();
    for (int i = 1; i <= rows; ++i) {
        t.Append();
        t.Put(kFlag, Every(marks.flagEvery, i));
        t.Put(kFechaOp, today);
        t.Put(kHora, QStringLiteral("10:30"));
        t.Put(kGtin, QStringLiteral("07791234567890"));
        t.Put(kNroSerie, QStringLiteral("SER%1").arg(i, 10, 10, QLatin1Char('0')));
        t.Put(kProducto, QStringLiteral("IBUPROFENO 400 MG X 20 COMP"));
        t.Put(kCodOs, QStringLiteral("101"));
        t.Put(kNroAf, QStringLiteral("AF%1").arg(i));
        t.Put(kNroTick, QStringLiteral("0001-%1").arg(i, 8, 10, QLatin1Char('0')));
        t.Put(kProcesada, Every(marks.reportedEvery, i));
        t.Put(kError, false);
        if (Every(marks.deletedEvery, i))
            t.Delete();
    }
}

void CreateGeneratedMxTraza(const QString& path, int rows, const FillMarks& marks)
{
    tables::Table::Create(path, mxtraza::MxTrazaFields(), tables::Format::FoxPro2);
    auto t = tables::Table::Open(path, tables::OpenMode::Exclusive);
    AppendGeneratedUnits(*t, rows, marks);
}

} // namespace backoffice
