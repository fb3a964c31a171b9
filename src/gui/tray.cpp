/*
 * Switches the main window between the screen and the tray, and stores the outcome under the
 * settings key Hidden as 1 or 0. A tray click toggles the window; minimising hides it, but only
 * when a tray is there. That check asks Qt unless an override is set for the process.
 */
#include "mainwindow.h"

#include "mainwindowform.h"
#include "platformhooks.h"

#include <QEvent>
#include <QSettings>
#include <QTimer>

namespace
{
std::optional<bool> &trayAvailableOverride()
{
    static std::optional<bool> available;
    return available;
}

void storeHidden(QSettings *settings, bool hidden)
{
    settings->setValue(QStringLiteral("Hidden"), QVariant(hidden ? 1 : 0));
}
} // namespace

bool PlatformHooks::systemTrayAvailable()
{
    if (trayAvailableOverride())
        return *trayAvailableOverride();
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void PlatformHooks::setSystemTrayAvailable(std::optional<bool> available)
{
    trayAvailableOverride() = available;
}

void MainWindow::showHide(QSystemTrayIcon::ActivationReason reason)
{
    if (reason != QSystemTrayIcon::Trigger)
        return;
    if (isVisible())
        hide();
    else
        showNormal();
    // Read after the switch, so the new state is stored: a window just hidden gives 1.
    storeHidden(settings, !isVisible());
}

void MainWindow::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::LanguageChange) {
        form->retranslateForm(this);
    } else if (e->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized) &&
               PlatformHooks::systemTrayAvailable()) {
        // Without a tray the window stays minimised on the task bar: hidden,
        // there would be no way to bring it back.
        storeHidden(settings, true);
        // Delayed, so that the window hides after this event is handled, not during it.
        QTimer::singleShot(10, this, SLOT(hide()));
    }
    QWidget::changeEvent(e);
}
