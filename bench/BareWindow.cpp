// The start-up baselines: a bare Qt window of the main window's size, and
// with "text" one that also shows a label and a button, so it needs fonts.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <cstring>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(458, 534);
    if (argc > 1 && !std::strcmp(argv[1], "text")) {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(new QLabel("Eac3to Velmora"));
        layout->addWidget(new QPushButton("Start"));
    }
    window.show();
    return app.exec();
}
