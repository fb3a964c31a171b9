#pragma once

#include <QObject>
#include <QStringList>

class QProcess;

// A stand-in for NetworkManager (fake_networkmanager.py) on a private bus
// that FakeLogind started: NetworkManager itself cannot run in a test. It
// answers the primary connection, its device and Reapply/ActivateConnection,
// and records every call. Stops on destruction.
class FakeNetworkManager : public QObject
{
    Q_OBJECT

public:
    explicit FakeNetworkManager(QObject *parent = nullptr);
    ~FakeNetworkManager() override;

    // device: the interface name it reports ("wlan0").
    bool start(const QString &busAddress, const QString &device);
    void stop();
    // "ok", "refuse-reapply", "refuse-all", "hang" (nothing answered),
    // "no-primary".
    bool setMode(const QString &mode);
    // "Reapply /org/...", "ActivateConnection ...", each after the time in
    // ms since 1970 and a space.
    QStringList calls();
    QString log() const;

private:
    bool callControl(const QString &method, const QVariantList &arguments,
                     QVariantList *replyArguments = nullptr);

    QProcess *process;
    QString address;
    QString connectionName;
    QString logText;
};
