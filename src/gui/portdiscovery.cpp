/*
 * Lists serial port names, from a replacement function when one is set and from Qt otherwise, and
 * refills the port box with them.
 */
#include "mainwindow.h"

#include "mainwindowform.h"
#include "platformhooks.h"

#include <QComboBox>
#include <QSerialPortInfo>

namespace
{
std::function<QStringList()> &portLister()
{
    static std::function<QStringList()> lister;
    return lister;
}
} // namespace

QStringList PlatformHooks::serialPortNames()
{
    if (portLister())
        return portLister()();
    QStringList names;
    const auto ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : ports)
        names.append(info.portName());
    return names;
}

void PlatformHooks::setSerialPortLister(std::function<QStringList()> lister)
{
    portLister() = std::move(lister);
}

// The old selection is lost: Qt selects the first name inserted into an empty box, and that name
// is saved as the port. With no ports, an empty name is saved.
void MainWindow::scanPorts()
{
    form->comboBox->clear();
    const QStringList names = PlatformHooks::serialPortNames();
    for (const QString &name : names)
        form->comboBox->insertItem(form->comboBox->count(), name);
    saveSettingsPort(form->comboBox->currentText());
}
