#pragma once

#include <QObject>
#include <QStringList>

class ControlServer;

// Every command signal of a control server, written down as one line each
// ("pulse 4 power", "settings period 4"), and each refusal.
class CommandRecorder : public QObject
{
    Q_OBJECT

public:
    explicit CommandRecorder(ControlServer *server);

    QStringList commands;
    QStringList refused;
};
