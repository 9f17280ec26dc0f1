/*
 * Opens the desktop's date and time settings by trying the programs of kProgramas in order, each
 * with the argument naming its date and time panel. The first program found on the search path is
 * started detached, and that start alone decides the result, so later programs are not tried once
 * one is found. When error is given, it receives the program's path and Qt's error text, or the
 * list of names looked for.
 */
#include "shell/FechaHoraSistema.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <array>

namespace shell {

namespace {

struct Programa {
    const char* nombre;
    const char* panel;
};

constexpr std::array<Programa, 4> kProgramas{{
    {"gnome-control-center", "datetime"},
    {"kcmshell6", "kcm_clock"},
    {"kcmshell5", "clock"},
    {"cinnamon-settings", "calendar"},
}};

} // namespace

bool AbreFechaHoraDelSistema(QString* error)
{
    QStringList buscados;
    for (const Programa& p : kProgramas) {
        const QString nombre = QString::fromLatin1(p.nombre);
        buscados << nombre;
        const QString ruta = QStandardPaths::findExecutable(nombre);
        if (ruta.isEmpty())
            continue;
        QProcess proceso;
        proceso.setProgram(ruta);
        proceso.setArguments({QString::fromLatin1(p.panel)});
        if (proceso.startDetached())
            return true;
        if (error)
            *error = QStringLiteral("%1: %2").arg(ruta, proceso.errorString());
        return false;
    }
    if (error)
        *error = QStringLiteral("no date and time settings program is installed (looked for %1)")
                     .arg(buscados.join(QStringLiteral(", ")));
    return false;
}

} // namespace shell
