#include "mainwindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // The icons live in the program's library; register them before the
    // application object exists.
    Q_INIT_RESOURCE(resources);

    QApplication app(argc, argv);
    MainWindow window;
    window.setWindowFlags(Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint);
    window.show();
    return app.exec();
}
