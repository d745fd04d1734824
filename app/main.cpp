// The C entry hands over to the Windows-style entry; its arguments are not used.
#include "Forms.h"
#include "LayerSettings.h"
#include "Velmora.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    SetUpLayers();
    int code = WinMain(nullptr, nullptr, nullptr, 1);
    Application->DestroyForms();
    return code;
}
