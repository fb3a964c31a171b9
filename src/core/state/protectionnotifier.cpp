#include "core/state/protectionnotifier.h"

ProtectionNotifier::ProtectionNotifier(const LinkState *state, QObject *parent)
    : QObject(parent), state(state)
{
    // For queued connections and signal spies on notify().
    qRegisterMetaType<LinkState::Level>();
    quietWindow.setSingleShot(true);
    quietWindow.setInterval(defaultQuietWindowMs);
    connect(&quietWindow, &QTimer::timeout, this, &ProtectionNotifier::windowEnded);
    connect(state, &LinkState::changed, this, &ProtectionNotifier::stateChanged);
}

void ProtectionNotifier::setSuppressed(bool on)
{
    suppressed = on;
    if (suppressed)
        markTold(state->kind());
}

void ProtectionNotifier::setQuietWindowMs(int ms)
{
    quietWindow.setInterval(ms);
}

// Only losses and the return to a fed board are news; choosing no port,
// pausing or waiting for a first answer are the user's own doing or brief.
bool ProtectionNotifier::worthTelling(LinkState::Kind kind) const
{
    if (LinkState::isLossOfProtection(kind))
        return !lossTold || lossToldKind != kind;
    return kind == LinkState::Kind::Answering && lossTold;
}

void ProtectionNotifier::markTold(LinkState::Kind kind)
{
    if (LinkState::isLossOfProtection(kind)) {
        lossTold = true;
        lossToldKind = kind;
    } else if (kind == LinkState::Kind::Answering) {
        lossTold = false;
    }
}

void ProtectionNotifier::stateChanged()
{
    if (suppressed) {
        markTold(state->kind());
        return;
    }
    // Within the window, changes wait for its end.
    if (quietWindow.isActive())
        return;
    windowEnded();
}

void ProtectionNotifier::windowEnded()
{
    const LinkState::Kind kind = state->kind();
    if (suppressed) {
        markTold(kind);
        return;
    }
    if (!worthTelling(kind))
        return;
    markTold(kind);
    const QString title =
        LinkState::isLossOfProtection(kind) ? tr("Protection lost") : tr("Protection restored");
    emit notify(title, state->text(), state->level());
    quietWindow.start();
}
