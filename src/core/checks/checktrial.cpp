#include "core/checks/checktrial.h"

#include <QThreadPool>
#include <QTimer>

CheckTrial::CheckTrial(const CheckConfig::Spec &spec, QThreadPool *pool, QObject *parent)
    : QObject(parent), checkName(spec.common.name)
{
    CheckConfig::Spec once = spec;
    once.common.failures = once.common.runs = 1;
    Check *check = CheckConfig::create(once, this);
    if (!check) {
        QTimer::singleShot(0, this, [this] {
            emit finished(Check::Outcome::Unknown, tr("no such kind"), 0);
            deleteLater();
        });
        return;
    }
    connect(check, &Check::ran, this, [this, check] {
        emit finished(check->lastOutcome(), check->evidence(), check->lastDurationMs());
        deleteLater();
    });
    // Started from the event loop: whoever made the trial connects first.
    QTimer::singleShot(0, check, [check, pool] { check->run(pool); });
}

QString CheckTrial::outcomeName(Check::Outcome outcome)
{
    switch (outcome) {
    case Check::Outcome::Pass:
        return Check::verdictName(Check::Verdict::Passing);
    case Check::Outcome::Fail:
        return Check::verdictName(Check::Verdict::Failing);
    case Check::Outcome::Unknown:
        break;
    }
    return Check::verdictName(Check::Verdict::Unknown);
}
