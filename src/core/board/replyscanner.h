#pragma once

#include <QString>
#include <QVector>

// Reads the board's replies: "~A" acknowledges a request, "~I" carries the
// firmware version in the 16 characters after it. A "~" that ends one reply
// makes the first character of the next reply the command character, so the
// scanner remembers it between replies until reset.
class ReplyScanner
{
public:
    struct Event {
        enum Kind { Acknowledged, FirmwareVersion };
        Kind kind;
        QString version; // for FirmwareVersion
    };

    static constexpr int firmwareVersionLength = 16;

    QVector<Event> scan(const QString &reply);
    // Forgets a pending "~": the port it came from is gone.
    void reset() { afterTilde = false; }

private:
    bool afterTilde = false;
};
