/*
 * Test helpers: a field list covering every written type, running a child process with stdout and
 * stderr merged, and reading or writing whole files through QFile.
 */
#include "support/TableTestKit.h"

#include <QFile>
#include <QProcess>

namespace testkit {

std::vector<tables::FieldDef> AllTypes()
{
    return {
        {"NAME", 'C', 12, 0}, {"AMOUNT", 'N', 10, 2}, {"RATIO", 'F', 8, 3}, {"WHEN", 'D', 8, 0},
        {"OK", 'L', 1, 0},    {"NOTE", 'M', 10, 0},   {"QTY", 'N', 5, 0},
    };
}

int Run(const QString& program, const QStringList& args, QString* output)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    // Gives -1 if the program does not start within 10 seconds or does not exit normally;
    // otherwise waits up to 60 seconds and returns its exit code.
    if (!p.waitForStarted(10000))
        return -1;
    p.waitForFinished(60000);
    if (output)
        *output = QString::fromUtf8(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

int Python(const QString& script, QString* output)
{
    return Run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script}, output);
}

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, and WriteFile writes nothing when it cannot
    // open.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

} // namespace testkit
