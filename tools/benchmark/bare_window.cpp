// The memory floor for the benchmark: what Qt costs for a shown window and a
// tray icon, with nothing of the monitor in it. Same icon, same platform
// plugin, same build flags, so the ratio to the monitor's peak resident
// memory shows what the monitor adds on top of Qt itself.
//
// With --text the window also shows one line of text: the first glyph pulls
// in the font machinery (fontconfig, FreeType, HarfBuzz, a font file), which
// any window with a label pays, so the two runs tell that share apart.
#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QMainWindow>
#include <QSystemTrayIcon>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    // The monitor's window size, so both paint the same area.
    window.resize(288, 231);
    if (QApplication::arguments().contains(QStringLiteral("--text")))
        window.setCentralWidget(new QLabel(QStringLiteral("min."), &window));
    QSystemTrayIcon trayIcon(QIcon(QStringLiteral(":/icons/icon.png")), &window);
    trayIcon.setVisible(true);
    window.show();
    return app.exec();
}
