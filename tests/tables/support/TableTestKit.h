#pragma once
// Helpers shared by the table engine tests: a scratch folder, a table with every field type,
// running a process and reading its output.
#include "tables/Table.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <vector>

namespace testkit {

// Fields covering every written type (C N F D L M).
std::vector<tables::FieldDef> AllTypes();

// Runs a program, returns its exit code; stdout+stderr go to `output`.
int Run(const QString& program, const QStringList& args, QString* output = nullptr);

// Runs Debian's python3 (the system one, which holds the dbf module) on a script.
int Python(const QString& script, QString* output = nullptr);

QByteArray ReadFile(const QString& path);
void WriteFile(const QString& path, const QByteArray& bytes);

} // namespace testkit
