#pragma once

#include <QDateTime>
#include <QString>

// The open record of a withholding, a small file in the state folder
// ("withholding.json"): written when a failing check first makes the monitor
// withhold heartbeats, removed when heartbeats resume and at an orderly stop.
// So while it exists the board may reset the computer at any moment, and one
// found at start that was written in another boot means it most likely did
// (BoardReset). ResetGuard keeps it; nothing else needs to.
class ResetRecord
{
public:
    static constexpr int minPeriodMinutes = 1;
    static constexpr int maxPeriodMinutes = 9;

    QString bootId;      // Platform::bootId() when written
    qint64 uptimeMs = 0; // Platform::uptimeMs() when withholding began
    QDateTime since;     // the wall clock then: for people, never for ages
    int periodMinutes = 0;
    QString why; // which targets failed: "no answer from 192.0.2.1"
    // The intent of an orderly reboot this program asked for: written before
    // it was asked, so that the next start tells it from a reset by the
    // board, and kept through the orderly stop that the reboot brings.
    bool rebootAsked = false;
    QString evidence; // what the steps before it did: "network reapply did not help"

    static QString filePath(const QString &folder);

    // Atomically and verified (VerifiedFileWriter): a reset at any moment,
    // or a full disk, leaves the old record or the new one, never half of
    // one. Makes the folder if needed.
    bool save(const QString &folder, QString *error = nullptr) const;
    // True when there is none afterwards.
    static bool remove(const QString &folder, QString *error = nullptr);
    static bool exists(const QString &folder);
    // False when there is none, or it cannot be read or holds a value out of
    // bounds (then problem says why).
    static bool load(const QString &folder, ResetRecord *record, QString *problem = nullptr);

    bool operator==(const ResetRecord &other) const;
};
