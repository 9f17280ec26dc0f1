// Writes one key of a settings file the way an installation does, with the programs' own writer, so
// the password keys are stored protected. The value comes from the command line or, when left out,
// from the first line of standard input (keeps a password out of the process list).
#include "platform/Settings.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

namespace {

constexpr const char* kUsage =
    "usage: installini FILE SECTION KEY [VALUE]\n"
    "Writes KEY=VALUE into SECTION of the settings file FILE, creating file and section when missing.\n"
    "[User] Password and [Modo] WssePassword are stored protected for this machine.\n"
    "Without VALUE the value is read from the first line of standard input.\n";

QString FirstLineOfInput()
{
    QTextStream in(stdin);
    return in.readLine();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 3 || args.size() > 4 || args.first() == "--help") {
        std::fputs(kUsage, args.size() == 1 && args.first() == "--help" ? stdout : stderr);
        return args.size() == 1 && args.first() == "--help" ? 0 : 2;
    }
    const QString value = args.size() == 4 ? args[3] : FirstLineOfInput();
    QString error;
    if (!platform::EscribeIni(args[1], args[2], platform::IniValue(value), args[0], &error)) {
        std::fprintf(stderr, "installini: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
