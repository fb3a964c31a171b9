#pragma once

#include "core/checks/check.h"
#include "core/checks/checkconfig.h"

#include <QObject>

class QThreadPool;

// One run of a check, asked for by a person ("Test once"): a fresh check
// made from the settings, run once on the set's pool within its time limit,
// and then gone. It is nobody's verdict: neither the configured check's runs
// nor the reset guard ever hear of it, so that trying a check can neither
// withhold a heartbeat nor hide a failure.
class CheckTrial : public QObject
{
    Q_OBJECT

public:
    // Made by CheckSet::trial(); deletes itself once finished() is out.
    CheckTrial(const CheckConfig::Spec &spec, QThreadPool *pool, QObject *parent = nullptr);

    QString name() const { return checkName; }

    // "pass", "fail" or "unknown", as the status spells a verdict.
    static QString outcomeName(Check::Outcome outcome);

signals:
    void finished(Check::Outcome outcome, const QString &evidence, qint64 durationMs);

private:
    QString checkName;
};
