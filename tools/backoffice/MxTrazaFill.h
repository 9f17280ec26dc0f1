#pragma once
#include "tables/Table.h"

namespace backoffice {

// Which generated units are marked: every n-th one (0: none).
struct FillMarks {
    int flagEvery = 0;     // FLAG true (ticked)
    int reportedEvery = 0; // PROCESADA true
    int deletedEvery = 0;  // marked deleted
};

// Appends `rows` generated units of one product sold today to an MXTRAZA: numbered serials,
// affiliates and tickets.
void AppendGeneratedUnits(tables::Table& mxtraza, int rows, const FillMarks& marks);

// Makes a FoxPro 2 MXTRAZA at `path` holding `rows` generated units.
void CreateGeneratedMxTraza(const QString& path, int rows, const FillMarks& marks);

} // namespace backoffice
