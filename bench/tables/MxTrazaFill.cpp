#include "MxTrazaFill.h"

#include "platform/Clock.h"
#include "shell/MxTraza.h"
#include "tables/Table.h"

void FillMxTraza(const QString& path, int rows)
{
    using namespace shell::mxtraza;
    tables::Table::Create(path, shell::MxTrazaFields(), tables::Format::FoxPro2);
    auto t = tables::Table::Open(path, tables::OpenMode::Exclusive);
    const QDate today = platform::Clock::Today();
    for (int i = 1; i <= rows; ++i) {
        t->Append();
        t->Put(kFlag, i % 7 == 0);
        t->Put(kFechaOp, today);
        t->Put(kHora, QStringLiteral("10:30"));
        t->Put(kGtin, QStringLiteral("07791234567890"));
        t->Put(kNroSerie, QStringLiteral("SER%1").arg(i, 10, 10, QLatin1Char('0')));
        t->Put(kProducto, QStringLiteral("IBUPROFENO 400 MG X 20 COMP"));
        t->Put(kCodOs, QStringLiteral("101"));
        t->Put(kNroAf, QStringLiteral("AF%1").arg(i));
        t->Put(kNroTick, QStringLiteral("0001-%1").arg(i, 8, 10, QLatin1Char('0')));
        t->Put(kProcesada, i % 10 == 0);
        t->Put(kError, false);
        if (i % 20 == 0)
            t->Delete();
    }
}
