#pragma once

#include <QByteArray>
#include <QString>

// One request to the board, as the program means it: every request the
// program sends is made here, and only here is it spelt in the board's bytes.
// The kind also says how the serial worker treats it: whether it goes ahead
// of what is queued, and whether an orderly end may drop it.
class BoardRequest
{
public:
    enum class Kind {
        None,          // nothing to send (also the worker's link reset)
        Heartbeat,     // "~U": restarts the board's countdown
        Period,        // "~Wn": the countdown in minutes, 1..9
        Set,           // "~Sn": channel n's line set
        Release,       // "~Rn": channel n's line released
        SelfTestReset, // "~T1"
        SelfTestPower, // "~T2"
        Pause,         // "~P1": the board's timer paused
        Resume,        // "~P0"
        FirmwareQuery, // "~I": answered by "~I" and the version's 16 characters
    };

    BoardRequest() = default;

    static BoardRequest heartbeat() { return BoardRequest(Kind::Heartbeat); }
    static BoardRequest period(int minutes) { return BoardRequest(Kind::Period, minutes); }
    static BoardRequest set(int channel) { return BoardRequest(Kind::Set, channel); }
    static BoardRequest release(int channel) { return BoardRequest(Kind::Release, channel); }
    static BoardRequest selfTestReset() { return BoardRequest(Kind::SelfTestReset); }
    static BoardRequest selfTestPower() { return BoardRequest(Kind::SelfTestPower); }
    static BoardRequest pause() { return BoardRequest(Kind::Pause); }
    static BoardRequest resume() { return BoardRequest(Kind::Resume); }
    static BoardRequest firmwareQuery() { return BoardRequest(Kind::FirmwareQuery); }

    // The request these bytes spell; None for anything else. For whoever
    // reads the wire back: tests and the tools that play the board.
    static BoardRequest fromBytes(const QByteArray &bytes);

    Kind kind() const { return requestKind; }
    bool isNone() const { return requestKind == Kind::None; }
    // The channel a set or release acts on; 0 for every other kind.
    int channel() const;
    // The period's minutes; 0 for every other kind.
    int minutes() const { return requestKind == Kind::Period ? value : 0; }

    // What goes out on the wire; empty for None.
    QByteArray bytes() const;
    // Whether these bytes are the board's whole answer to this request, so
    // that nothing more is to come: "~A", or for the firmware query "~I" and
    // the version's 16 characters. Anything else may still be growing.
    bool isWholeAnswer(const QByteArray &reply) const;
    // A release goes ahead of what is queued, so a pulse is not lengthened by
    // the heartbeats waiting in front of it.
    bool isUrgent() const { return requestKind == Kind::Release; }
    // An orderly end short of time drops heartbeats: one more heartbeat is
    // worth nothing to a board that is about to be left alone.
    bool isDroppableAtEnd() const { return requestKind == Kind::Heartbeat; }
    // The bytes and what they do, for the journal: "~S3 (channel 3 set)".
    QString description() const;

    bool operator==(const BoardRequest &other) const
    {
        return requestKind == other.requestKind && value == other.value;
    }
    bool operator!=(const BoardRequest &other) const { return !(*this == other); }

private:
    explicit BoardRequest(Kind kind, int value = 0) : requestKind(kind), value(value) {}

    Kind requestKind = Kind::None;
    int value = 0;
};
