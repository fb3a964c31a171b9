#pragma once

#include "core/checks/hostproberunner.h"

#include <QElapsedTimer>
#include <QMetaType>
#include <QObject>
#include <QStringList>
#include <QVector>

// Whether the hosts the machine depends on can be reached, without ever
// blocking the calling thread: every probe runs on the check's own thread
// (see HostProbeRunner for why nothing there waits), and every report comes
// through the caller's event loop.
// A check runs its targets a few at a time (see HostProbeRunner), and at most
// maxTargets of them: a plain entry is one echo request (on the program's
// own ICMP socket where the system allows one, else one run of "ping" from
// PATH), an entry "tcp:host:port" or "tcp:[v6-address]:port" one TCP
// connection. The verdict arrives through
// finished(); a check the caller gives up on is abandoned and reports nothing.
class HostCheck : public QObject
{
    Q_OBJECT

public:
    enum class Rule {
        AnyAnswers, // passes when any target answers
        AllAnswer,  // passes only when every accepted target answers
    };
    Q_ENUM(Rule)

    enum class Outcome { Answered, NoAnswer, Refused };
    Q_ENUM(Outcome)

    struct TargetResult {
        QString entry; // as given, trimmed
        Outcome outcome = Outcome::NoAnswer;
        qint64 elapsedMs = 0; // from the target's start to its outcome
    };

    // Entries beyond this many are not checked: a long list would cost a
    // program and its descriptors per entry on every tick.
    static constexpr int maxTargets = 16;

    // The platform gives the echo sockets and says how ping is run; it
    // outlives the check.
    explicit HostCheck(const Platform &platform, QObject *parent = nullptr);
    ~HostCheck() override;

    // Comma-separated entries, each trimmed, the first maxTargets of them (a
    // longer list is warned about once). A single address is a list of one.
    // Changes apply from the next start().
    void setTargets(const QString &commaSeparated);
    void setRule(Rule rule);
    // How long a target may take to answer (at least 1 ms; 0 would tell ping
    // to wait forever). Ping runs get a second more before they are killed.
    void setReplyWaitMs(int replyWaitMs);
    int replyWaitMs() const;

    // Begins one check of all targets and returns at once; finished()
    // follows through the event loop, always, even when no entry is usable.
    // A check still running is abandoned first.
    void start();
    // Ends the running check: its unsettled targets count as no answer,
    // its programs are killed, and finished() is not emitted for it. Returns
    // its results so far (empty when no check was running).
    QVector<TargetResult> abandon();
    bool isRunning() const;

    // An entry is used only as a single argument that cannot be read as an
    // option: not empty, no inner white space, no leading '-'.
    static bool isSafeAddress(const QString &address);
    // Whether an entry would be checked at all rather than refused.
    static bool isUsableEntry(const QString &entry);
    // The trimmed entries a check of this list runs: the first maxTargets.
    static QStringList checkedEntries(const QString &commaSeparated);
    // Whether a check of this list has anything to check: an entry that is
    // not empty (usable or not; one that is refused fails the check).
    static bool hasTargets(const QString &commaSeparated);

    // The rule's word, as the control protocol and the settings file spell
    // it; a word that names no rule: false, and *rule is left alone.
    static QString ruleName(Rule rule);
    static bool ruleFromName(const QString &name, Rule *rule);

    // "192.0.2.1: answered in 12 ms", "192.0.2.1: no answer",
    // "-f: refused entry".
    static QString describe(const TargetResult &result);
    // The targets that did not answer, for the link state and the journal:
    // "no answer from 127.0.0.2, tcp:127.0.0.1:9; refused -f". Empty when
    // every target answered.
    static QString failureSummary(const QVector<TargetResult> &results);

signals:
    void finished(bool passed, const QVector<HostCheck::TargetResult> &results);

private:
    struct Target {
        bool usable = false;
        HostProbe::Kind kind = HostProbe::Kind::Ping;
        QString host;
        quint16 port = 0;
        bool settled = false;
    };
    static Target parseEntry(const QString &entry);

    void settleTarget(quint64 check, int index, bool answered, qint64 elapsedMs);
    void complete(quint64 check);
    bool passes() const;

    QStringList entries{QString()};
    Rule currentRule = Rule::AnyAnswers;
    int waitMs = 200;

    // The running check.
    bool running = false;
    quint64 checkNumber = 0; // tells a current check's completion from a stale one
    int unsettled = 0;
    QElapsedTimer clock;
    QVector<Target> targetsNow;
    QVector<TargetResult> results;

    bool launching = false;  // within start()'s launch of the probes
    HostProbeRunner *runner; // a child
};

Q_DECLARE_METATYPE(HostCheck::TargetResult)
