#pragma once
#include <QString>

// Makes an MXTRAZA of `rows` generated units at path: every 7th ticked, every 10th reported, every
// 20th marked deleted.
void FillMxTraza(const QString& path, int rows);
