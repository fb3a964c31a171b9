#include "mainwindow.h"

#ifndef Q_OS_WIN
#include "autostartentry.h"
#endif
#include "mainwindowform.h"

#include <QAction>
#include <QCoreApplication>
#include <QSettings>

// Runs after the click has toggled the action: the tick is the user's choice.
void MainWindow::set_autostart()
{
    const bool on = form->actionAutostart->isChecked();
#ifdef Q_OS_WIN
    const QString name = QStringLiteral("Tarvelle Monitor");
    if (on) {
        QString path = QCoreApplication::applicationFilePath();
        path.replace(QLatin1Char('/'), QLatin1Char('\\'));
        // Quoted, or Windows splits the command at the first space and
        // "C:\Program Files\..." would start C:\Program.
        autostartSettings->setValue(name, QVariant(QLatin1Char('"') + path + QLatin1Char('"')));
    } else {
        autostartSettings->remove(name);
    }
#else
    if (on)
        AutostartEntry::add(QCoreApplication::applicationFilePath());
    else
        AutostartEntry::remove();
#endif
}
