#include "mainwindow.h"

#include "mainwindowform.h"
#include "messagebox.h"

#include <QColor>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QStatusBar>
#include <QTimer>

namespace
{
constexpr int ledOnMs = 300;
constexpr int statusMessageMs = 500;
constexpr int firmwareVersionLength = 16;

// A "~" that ends one reply makes the first character of the next reply the
// command character, so this outlives every call.
bool afterTilde = false;
} // namespace

void MainWindow::ser_read(QString s)
{
    for (int i = 0; i < s.length(); ++i) {
        const QChar c = s.at(i);
        if (!afterTilde) {
            afterTilde = c == QLatin1Char('~');
            continue;
        }
        if (c == QLatin1Char('A')) {
            drawLed(true);
            QTimer::singleShot(ledOnMs, this, SLOT(clear_led()));
        } else if (c == QLatin1Char('I') && i + firmwareVersionLength < s.length()) {
            // The box runs a nested event loop, in which a later reply may be
            // scanned; the state must already be past this form.
            afterTilde = false;
            const QString version = s.mid(i + 1, firmwareVersionLength);
            i += firmwareVersionLength;
            showAboutBox(tr("Device fw version: ") + version);
        }
        afterTilde = false;
    }
}

void MainWindow::ser_error(QString s)
{
    form->statusBar->showMessage(s, statusMessageMs);
    // An empty submission makes the worker drop its port; the next real
    // request opens it again.
    serialThread.submit(QString(), 0, QString());
}

void MainWindow::clear_led()
{
    drawLed(false);
}

void MainWindow::drawLed(bool on)
{
    QPixmap pixmap(10, 10);
    pixmap.fill(QColor(QStringLiteral("transparent")));
    {
        QPainter painter(&pixmap);
        painter.setBrush(QBrush(on ? Qt::green : Qt::gray, Qt::SolidPattern));
        painter.drawRect(1, 1, 10, 10);
    }
    form->label_4->setPixmap(pixmap);
}
