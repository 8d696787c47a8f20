// A bare Qt Widgets window, the yardstick of the start-up benchmark.
#include "StartupProbe.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    installFirstWindowProbe("QMainWindow");
    QMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("Hello")));
    window.resize(1200, 780);
    window.show();
    return QApplication::exec();
}
