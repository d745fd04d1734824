// The C entry hands over to the Windows-style entry; its arguments are not used.
#include "Forms.h"
#include "LayerSettings.h"
#include "Velmora.h"

#include <QApplication>

int main(int, char** argv)
{
    // Qt takes options of its own from the command line; the program has none,
    // so Qt is given only the program's name.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication app(qtArgc, qtArgv);
    SetUpLayers();
    int code = WinMain(nullptr, nullptr, nullptr, 1);
    Application->DestroyForms();
    return code;
}
