/*
 * Opens the desktop's date and time panel by trying a fixed list of settings programs in order,
 * each with the argument that selects its clock panel. The first program found on PATH decides the
 * outcome: it is started detached, and if it fails to start, the programs after it are not tried.
 */
#include "kit/DateTimeSettings.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <array>

namespace kit {

namespace {

struct Program {
    const char* name;
    const char* panel;
};

constexpr std::array<Program, 4> kPrograms{{
    {"gnome-control-center", "datetime"},
    {"kcmshell6", "kcm_clock"},
    {"kcmshell5", "clock"},
    {"cinnamon-settings", "calendar"},
}};

} // namespace

bool OpenDateTimeSettings(QString* error)
{
    QStringList looked;
    for (const Program& p : kPrograms) {
        const QString name = QString::fromLatin1(p.name);
        // Every name tried is collected for the message shown when none is found.
        looked << name;
        const QString path = QStandardPaths::findExecutable(name);
        if (path.isEmpty())
            continue;
        QProcess process;
        process.setProgram(path);
        process.setArguments({QString::fromLatin1(p.panel)});
        if (process.startDetached())
            return true;
        if (error)
            *error = QStringLiteral("No se pudo abrir %1: %2").arg(path, process.errorString());
        return false;
    }
    if (error)
        *error = QStringLiteral("No hay instalado ningún programa de fecha y hora (%1).")
                     .arg(looked.join(QStringLiteral(", ")));
    return false;
}

} // namespace kit
