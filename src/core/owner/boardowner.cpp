/*
 * Supplies the fallback behaviour of an owner: the level and tool tip are derived from status(),
 * and requests that only some owners can carry out either do nothing or, for the checks, end in
 * checkRefused().
 */
#include "core/owner/boardowner.h"

LinkState::Level BoardOwner::level() const
{
    switch (status().level) {
    case ControlStatus::Level::Protected:
        return LinkState::Level::Protected;
    case ControlStatus::Level::Warning:
        return LinkState::Level::Warning;
    case ControlStatus::Level::Unprotected:
        break;
    }
    return LinkState::Level::Unprotected;
}

QString BoardOwner::toolTip() const
{
    const ControlStatus current = status();
    const QString tip = current.extra.value(QStringLiteral("toolTip")).toString();
    return tip.isEmpty() ? current.text : tip;
}

void BoardOwner::changeResetGuard(int, int, bool) {}

void BoardOwner::setMetricsFolder(const QString &) {}

void BoardOwner::tryPingSetup(const Heartbeat::PingSetup &) {}

void BoardOwner::readReply(const QString &) {}

void BoardOwner::putCheck(const QString &name, const QVariantMap &keys)
{
    Q_UNUSED(name)
    Q_UNUSED(keys)
    emit checkRefused(tr("This owner cannot change its checks."));
}

void BoardOwner::removeCheck(const QString &name)
{
    // Borrows only the refusal of the virtual putCheck(): an owner that overrides putCheck() to
    // store checks must override this and testCheck() too, or a removal would put an empty
    // definition.
    putCheck(name, QVariantMap());
}

void BoardOwner::testCheck(const QString &name, const QVariantMap &definition)
{
    putCheck(name, definition);
}
