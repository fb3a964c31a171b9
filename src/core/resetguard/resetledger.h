#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <QVector>

// The resets the board made that count against the reset budget, kept across
// boots in the state folder ("resets.json").
//
// Their age is never taken from the wall clock, which may be set back (and
// would then seem to make old resets young, or young ones old when set
// forward). It is summed from uptimes instead: every boot the monitor saw, in
// the order it saw them, with the longest uptime seen in each. A reset's age
// is what its boot ran after it plus the whole of every later boot, this one
// up to now. A boot the monitor never saw, or saw only briefly, adds less
// than it lasted, so an age is never more than the time that really passed
// and a reset never leaves the budget early.
class ResetLedger
{
public:
    static constexpr int maxResets = 100;
    // No boot lasts a century: an uptime beyond it, below 0, or not a whole
    // number of milliseconds comes from a damaged or forged file.
    static constexpr qint64 maxUptimeMs = 100LL * 366 * 24 * 3600 * 1000;
    // A finite JSON number within 0..maxUptimeMs (a fraction is cut off).
    static bool uptimeOf(const QJsonValue &value, qint64 *uptimeMs);

    struct Reset {
        QString bootId;      // the boot the reset ended
        qint64 uptimeMs = 0; // in that boot, when the reset came (estimated)
        QDateTime at;        // wall clock, for people only
        bool uncertain = false;
        bool operator==(const Reset &other) const;
    };
    struct Boot {
        QString id;
        qint64 uptimeMs = 0; // the longest seen
        bool operator==(const Boot &other) const;
    };

    static QString filePath(const QString &folder);
    // A missing file is an empty ledger (true). False when it cannot be read
    // or holds a value out of bounds (problem says why); the ledger is then
    // empty, and it is for the caller to decide what that empty means.
    bool load(const QString &folder, QString *problem = nullptr);
    // Verified before it replaces the old file, as ResetRecord::save().
    bool save(const QString &folder, QString *error = nullptr) const;

    // The current boot, up for uptimeMs: added last when new, its uptime
    // raised otherwise. Ages are measured to the last boot noted.
    void noteBoot(const QString &id, qint64 uptimeMs);
    // Placed among the boots where its boot is, or as a new boot just before
    // the current one when it is not known yet.
    void addReset(const Reset &reset);
    // Every reset; the budget is spent again only by later ones.
    void clearResets();
    // Drops the resets at least windowMs old (none when windowMs is 0) and
    // the boots no kept reset needs.
    void forgetOlderThan(qint64 windowMs);

    // A lower bound of the time since the reset; 0 when its boot is unknown.
    qint64 ageMs(const Reset &reset) const;
    // The resets younger than windowMs, oldest first; all when windowMs is 0.
    QVector<Reset> resetsWithin(qint64 windowMs) const;

    QVector<Reset> resets() const { return resetList; }
    QVector<Boot> boots() const { return bootList; }

private:
    int indexOfBoot(const QString &id) const;

    QVector<Boot> bootList;   // oldest first; the current one last
    QVector<Reset> resetList; // oldest first
};
