#include "shell/Main.h"
#include "shell/Pantallas.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication qapp(argc, argv);

    // What the bar buttons and menu items open: each screen's owner sets its entry here.
    shell::Pantallas pantallas;

    return shell::MAIN(pantallas);
}
