#pragma once

#include "control/checkrequest.h"
#include "control/controlendpoint.h"
#include "core/owner/boardowner.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

class ControlClient;
class QTimer;

// The program that feeds the board, as the tray program sees it when it is
// that program's front end: the state the owner pushes, its journal, and the
// commands that go to it. When the owner goes away, or a connect fails in
// any way (nothing listens, the owner is full, it speaks another protocol),
// the state says so at once, at the unprotected level, and an owner is
// sought again every two seconds. The front end never feeds the board
// itself: there are never two feeders.
class RemoteOwner : public BoardOwner
{
    Q_OBJECT

public:
    static constexpr int reconnectMs = 2000;
    // The journal lines kept for the event log.
    static constexpr int keptLines = 500;
    // Long enough for an owner that is busy; a local endpoint answers at
    // once, or refuses at once when nothing listens.
    static constexpr int findWaitMs = 3000;

    // Takes over a client, connected already or not: one that is not is
    // connected at the next try.
    explicit RemoteOwner(ControlClient *client, QObject *parent = nullptr);

    // The program that feeds the board already, when one answers at these
    // endpoints: the system service first, then this user's service or
    // tray program. Waits for the answer (at most findWaitMs), before the
    // window exists. An owner that answers but cannot be used now (full,
    // another protocol version) still feeds the board: its front end says
    // so and tries again. nullptr when nothing answers.
    static RemoteOwner *find(const QStringList &endpoints, QObject *parent = nullptr);
    static RemoteOwner *find(QObject *parent = nullptr);
    // The front end of an owner that may not answer yet: it says waiting
    // until the owner answers at these endpoints, and tries them until then.
    static RemoteOwner *waitFor(const QStringList &endpoints, const QString &waiting,
                                QObject *parent = nullptr);

    ControlClient *client() const { return controlClient; }
    bool isConnected() const;

    bool isAvailable() const override { return isConnected(); }
    // The owner's state; while it is gone, a state that says so.
    ControlStatus status() const override { return current; }
    // "Fed by the system service", or that nothing answers.
    QString feederText() const override;
    // The owner's journal, as it was when the front end subscribed and what
    // came since, oldest first.
    QStringList journalLines() const override { return lines; }
    QString noJournalText() const override;
    bool feedsTheBoard() const override { return false; }
    void setNotificationsSuppressed(bool suppressed) override;

    void setChannel(int channel, bool set) override;
    void pulse(int channel, ControlProtocol::PulseWidth width) override;
    void selfTest(int number) override;
    void pause(bool pause) override;
    void queryFirmware() override;
    void setPeriod(int minutes) override;
    void changeSettings(const SettingsChange &change) override;
    void reload() override;
    bool editsChecks() const override;
    void putCheck(const QString &name, const QVariantMap &keys) override;
    void removeCheck(const QString &name) override;
    void testCheck(const QString &name, const QVariantMap &definition) override;

private:
    void connected();
    void failed(const QString &reason);
    void lost();
    void tryAgain();
    void setStatus(const ControlStatus &status);
    void appendLines(const QStringList &more);
    // The client, or nullptr, said through requestFailed(), while none answers.
    ControlClient *ownerClient();
    void answered(int id, bool ok, const QString &message);
    void sendCheckRequest(const CheckRequest &request);

    ControlClient *controlClient;
    QTimer *retry;
    ControlStatus current;
    QString feeder;
    // Said while no owner has answered yet; empty: nothing was awaited.
    QString waitingText;
    QString lastReason;
    bool lossTold = false;
    QString lossToldState;
    bool suppressed = false;
    QStringList lines;
    // Where an owner is sought, again after each loss.
    QStringList endpoints = ControlEndpoint::frontEndCandidates();
    // Requests whose refusal leaves the settings as they were.
    QSet<int> settingsRequests;
    int firmwareRequest = 0;
    // Check changes and trials under way, by request id: a trial's name.
    QSet<int> checkRequests;
    QHash<int, QString> trials;
    bool firmwareAsked = false;
};
