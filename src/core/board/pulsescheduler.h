#pragma once

#include "control/controlprotocol.h"

#include <QObject>

#include <map>

class QTimer;

// Times channel pulses: a set request, then its release once the pulse's
// width has passed. The width counts from the moment the set's bytes were
// written to the board, not from the press, so a set that waited behind a
// slow transaction still gets its full width. Each press has its own release;
// no press cancels another.
//
// Lives on the thread that submits the set and calls begin(), with the
// written and ended of BoardLink (or of SerialThread, queued) connected to
// onWritten() and onEnded(): either arrives only after begin().
class PulseScheduler : public QObject
{
    Q_OBJECT

public:
    // The widths' lengths live with the width the control protocol names.
    static constexpr int resetPulseMs =
        ControlProtocol::pulseMs(ControlProtocol::PulseWidth::Reset);
    static constexpr int powerPulseMs =
        ControlProtocol::pulseMs(ControlProtocol::PulseWidth::Power);

    explicit PulseScheduler(QObject *parent = nullptr);

    // setTicket is what SerialThread::submit() returned for the set request;
    // 0 (not accepted) releases at once.
    void begin(int channel, int widthMs, quint64 setTicket);
    // Releases every pending pulse now, written or not, and cancels their
    // timers: for the orderly end, before SerialThread::finishQueued().
    void releaseAllNow();
    bool hasPending() const { return !pending.empty(); }

public slots:
    void onWritten(quint64 ticket);
    // A set that ended without being written leaves nothing to time: its
    // release goes at once (harmless if the channel was never set).
    void onEnded(quint64 ticket);

signals:
    void releaseDue(int channel);

private:
    struct Pulse {
        int channel = 0;
        int widthMs = 0;
        QTimer *timer = nullptr; // from the write on
    };

    void release(quint64 ticket);

    std::map<quint64, Pulse> pending; // by set ticket, so in press order
};
