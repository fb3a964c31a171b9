#pragma once

#include "core/state/linkstate.h"

#include <QObject>
#include <QTimer>

// Decides the desktop notifications about protection from the link state:
// one when protection is lost (port unavailable, board not answering,
// heartbeats withheld) or the kind of loss changes, and one when the board is
// answering again. A link that flaps is announced at once, then at most once
// per quiet window, and only if what the user last heard is no longer true,
// so a flapping state gives one notification rather than one per change.
// Nothing is announced while suppressed (the window is in front, showing the
// state); what the user saw there counts as told.
class ProtectionNotifier : public QObject
{
    Q_OBJECT

public:
    static constexpr int defaultQuietWindowMs = 10000;

    explicit ProtectionNotifier(const LinkState *state, QObject *parent = nullptr);

    void setSuppressed(bool suppressed);
    bool isSuppressed() const { return suppressed; }
    // Tests shorten the window.
    void setQuietWindowMs(int ms);

signals:
    void notify(const QString &title, const QString &text, LinkState::Level level);

private:
    void stateChanged();
    void windowEnded();
    bool worthTelling(LinkState::Kind kind) const;
    void markTold(LinkState::Kind kind);

    const LinkState *state;
    QTimer quietWindow;
    bool suppressed = false;
    // What the user was last told: a loss of this kind, or nothing lost.
    bool lossTold = false;
    LinkState::Kind lossToldKind = LinkState::Kind::NoPort;
};
