#include "pingcheck.h"

#include <QElapsedTimer>
#include <QProcess>

namespace
{
// Time ping may take beyond its own reply wait (start-up, name lookup).
constexpr int pingGraceMs = 1000;
} // namespace

bool PingCheck::isSafeAddress(const QString &address)
{
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('-')))
        return false;
    for (const QChar c : trimmed) {
        if (c.isSpace())
            return false;
    }
    return true;
}

QStringList PingCheck::arguments(int timeoutMs, const QString &address)
{
#ifdef Q_OS_WIN
    QStringList args = {QStringLiteral("-n"), QStringLiteral("1"), QStringLiteral("-w"),
                        QString::number(timeoutMs)};
#else
    // iputils ping: one echo request, reply wait in seconds. QString::number
    // always writes a dot, whatever the locale ("0,2" would read as 0, which
    // means no limit).
    QStringList args = {QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-W"),
                        QString::number(timeoutMs / 1000.0)};
#endif
    args << address.trimmed();
    return args;
}

bool PingCheck::hostAnswers(int timeoutMs, const QString &address)
{
    if (!isSafeAddress(address))
        return false;

    QElapsedTimer clock;
    clock.start();
    QProcess ping;
    ping.setStandardOutputFile(QProcess::nullDevice());
    ping.setStandardErrorFile(QProcess::nullDevice());
    ping.start(QStringLiteral("ping"), arguments(timeoutMs, address));
    const int budgetMs = timeoutMs + pingGraceMs;
    if (!ping.waitForStarted(budgetMs))
        return false;
    const int leftMs = int(qMax<qint64>(0, budgetMs - clock.elapsed()));
    if (!ping.waitForFinished(leftMs)) {
        ping.kill();
        ping.waitForFinished(pingGraceMs);
        return false;
    }
    return ping.exitStatus() == QProcess::NormalExit && ping.exitCode() == 0;
}
