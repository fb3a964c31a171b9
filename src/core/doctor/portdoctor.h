#pragma once

#include "control/controlstatus.h"
#include "core/board/replyscanner.h"
#include "core/doctor/doctorfinding.h"
#include "core/doctor/doctorsources.h"
#include "core/doctor/portinspector.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>
#include <optional>

class BoardLink;
class ControlClient;
class Platform;
class QTimer;

// Walks the path from the program to the board and names what stands in the
// way, each with its fix: the port and what it is, who holds it, what the
// system makes of it (on Linux the user's group and the service's device
// policy, ModemManager, brltty, names shared by two devices; on Windows the
// installed service's port: the platform's PortInspector), the owner, and
// whether the board answers. Nothing is
// written to any port but the chosen one, and to that one only the firmware
// query, and only when no owner feeds it: an owner that feeds it is asked.
class PortDoctor : public QObject
{
    Q_OBJECT

public:
    using Sources = DoctorSources;

    // port: the one to look at; empty: the owner's, else the one the
    // service's settings name. The platform outlives the doctor.
    PortDoctor(const Platform &platform, const Sources &sources, const QString &port,
               QObject *parent = nullptr);
    ~PortDoctor() override;

    void start();
    QVector<DoctorFinding> findings() const { return found; }
    // The worst level found: the exit code.
    DoctorFinding::Level worst() const;
    QString port() const { return chosen; }

signals:
    // Always from the event loop.
    void finished();

private:
    void ownerKnown();
    void examine();
    void add(const QString &topic, DoctorFinding::Level level, const QString &text,
             const QString &fix = QString());
    void lookAtOwner();
    void askBoard(const QString &path);
    void boardDone(bool viaOwner);
    void finish();

    const Platform &platform;
    Sources sources;
    std::unique_ptr<PortInspector> inspector;
    QString chosen;
    ControlClient *client;
    QTimer *timer;
    std::optional<ControlStatus> owner;
    QString ownerName;
    bool examined = false;
    bool done = false;
    // The owner feeds the chosen port and answers: it holds the port.
    bool ownerFeedsIt = false;
    qint64 holderPid = 0;
    BoardLink *link = nullptr;
    quint64 queryTicket = 0;
    ReplyScanner scanner;
    bool answered = false;
    QString firmware;
    QString openError;
    int openErrorCode = 0;
    QVector<DoctorFinding> found;
};
