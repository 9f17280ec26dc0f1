/*
 * Creates an empty FoxPro 2 table with MXTRAZA's fields, reopens it exclusively and appends `rows`
 * generated units.
 */
#include "MxTrazaFill.h"

#include "backoffice/MxTrazaFill.h"
#include "shell/MxTraza.h"
#include "tables/Table.h"

void FillMxTraza(const QString& path, int rows)
{
    tables::Table::Create(path, shell::MxTrazaFields(), tables::Format::FoxPro2);
    auto t = tables::Table::Open(path, tables::OpenMode::Exclusive);
    backoffice::AppendGeneratedUnits(*t, rows, {7, 10, 20});
}
