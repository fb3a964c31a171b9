#pragma once

#include "control/controlendpoint.h"

#include <QString>
#include <QStringList>
#include <QVector>

// Where the doctor reads the system; tests hand in folders of their own.
// The folders are Linux's; Windows asks its registry and device manager.
struct DoctorSources {
    QString sysfs = QStringLiteral("/sys");
    QString udevData = QStringLiteral("/run/udev/data");
    QString kernelLog = QStringLiteral("/dev/kmsg");
    QString stableNames = QStringLiteral("/dev/serial/by-id");
    // The service's settings: its configuration file; empty: the system's
    // own (/etc/tarvelle-monitor.conf, or on Windows the machine's key).
    QString configFile;
    QStringList lockDirectories;
    QStringList endpoints = ControlEndpoint::candidates();
    // Who would open the port; -1: this process's user and groups.
    qint64 uid = -1;
    QVector<uint> groups;
    int ownerWaitMs = 3000;
    int answerWaitMs = 2000;
};
