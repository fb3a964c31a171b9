/*
 * Moves the window's choices between QSettings and the form. loadSettings() fills the widgets,
 * with defaults for missing keys, and the save slots write one key each. Saving the port or time
 * also calls sendWatchdogPeriod(); the ping timeout is only stored, since pingHostAnswers() reads
 * its slider at each check.
 */
#include "mainwindow.h"

#include "mainwindowform.h"
#include "platformhooks.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSlider>
#include <QTimer>

namespace
{
const QString portKey = QStringLiteral("Port");
const QString timeKey = QStringLiteral("Time");
const QString hiddenKey = QStringLiteral("Hidden");
// pingmode.cpp writes this key and the next as literals, so the spellings must change together.
const QString pingModeKey = QStringLiteral("Ping_mode");
const QString pingAddressKey = QStringLiteral("Ping_mode_Addr");
const QString pingTimeOutKey = QStringLiteral("PingTimeOut");

// Puts a stored integer, or the default when absent, into a slider and its
// value label. The label shows what the slider holds: a stored text that is
// not a number, or out of range, is clamped by the slider.
void loadSliderValue(QSettings &settings, const QString &key, int defaultValue, QSlider *slider,
                     QLabel *label)
{
    // Stored text such as "abc" converts to 0 before the slider clamps it.
    if (settings.contains(key))
        slider->setValue(settings.value(key, QVariant()).toString().toInt(nullptr, 10));
    else
        slider->setValue(defaultValue);
    label->setNum(slider->value());
}
} // namespace

void MainWindow::loadSettings()
{
    // A stored port goes into the box without a check that it is present; a scan runs only when
    // the key is absent.
    if (settings->contains(portKey)) {
        const QString port = settings->value(portKey, QVariant()).toString();
        form->comboBox->insertItem(form->comboBox->count(), port);
        timer_start();
    } else {
        scanPorts();
    }

    loadSliderValue(*settings, timeKey, 5, form->horizontalSlider, form->label);
    sendWatchdogPeriod();

    // Without a tray the window stays visible, as no icon could bring it back. The timer makes
    // hide() run from the event loop, after this method has returned.
    if (settings->contains(hiddenKey) && settings->value(hiddenKey, QVariant()).toBool() &&
        PlatformHooks::systemTrayAvailable())
        QTimer::singleShot(10, this, SLOT(hide()));

    const bool pingMode =
        settings->contains(pingModeKey) && settings->value(pingModeKey, QVariant()).toBool();
    form->actionPing_mode->setChecked(pingMode);
    form->tab_2->setEnabled(form->actionPing_mode->isChecked());

    // A missing address becomes empty text, which isSafeAddress() rejects, so no ping is started.
    form->lineEdit->setText(settings->value(pingAddressKey, QVariant()).toString());

    loadSliderValue(*settings, pingTimeOutKey, 200, form->horizontalSlider_2, form->label_6);
}

void MainWindow::saveSettingsPort(QString port)
{
    settings->setValue(portKey, QVariant(port));
    sendWatchdogPeriod();
}

void MainWindow::saveSettingsTime(int value)
{
    settings->setValue(timeKey, QVariant(value));
    sendWatchdogPeriod();
}

void MainWindow::saveSettingsPingTimeOut(int value)
{
    settings->setValue(pingTimeOutKey, QVariant(value));
}
