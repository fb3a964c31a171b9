/*
 * Counts open connections in total and per user, and refuses one that would eat into reserved
 * slots or exceed its user's share. Each successful admit() needs one release() with the same user
 * text.
 */
#include "control/controladmission.h"

ControlAdmission::ControlAdmission() = default;

ControlAdmission::ControlAdmission(const Limits &limits) : bounds(limits) {}

bool ControlAdmission::admit(const Peer &peer, QString *refusal)
{
    // With the default limits an Owner is admitted until 128 slots are taken, a port group member
    // until 120 and others until 112, whoever holds them.
    int room = bounds.total;
    if (peer.standing != Standing::Owner)
        room -= bounds.ownerReserve;
    if (peer.standing == Standing::Other)
        room -= bounds.groupReserve;
    if (open >= room) {
        *refusal = QStringLiteral("too many clients: at most %1").arg(room);
        return false;
    }
    const int held = perUser.value(peer.user);
    if (peer.standing != Standing::Owner && held >= bounds.perUser) {
        *refusal = QStringLiteral("too many clients of %1: at most %2 for each user")
                       .arg(peer.who)
                       .arg(bounds.perUser);
        return false;
    }
    perUser.insert(peer.user, held + 1);
    ++open;
    return true;
}

void ControlAdmission::release(const Peer &peer)
{
    const auto found = perUser.find(peer.user);
    if (found == perUser.end())
        return;
    if (--found.value() <= 0)
        perUser.erase(found);
    --open;
}
