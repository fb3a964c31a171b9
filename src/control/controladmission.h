#pragma once

#include <QHash>
#include <QString>

// Who gets one of the control endpoint's slots. Each user holds at most a
// share of them, so that no local user can take them all; the last slots are
// kept for those who may command: some for root and the owner's own user
// alone (root's status and reload, the unit's ExecReload=, a monitoring check
// run as root), some more for the members of the port's group.
class ControlAdmission
{
public:
    enum class Standing {
        // Root, or the user the owner runs as: no share, the last slots.
        Owner,
        // A member of the group that may open the serial port.
        PortGroup,
        Other,
    };
    struct Peer {
        // Tells users apart ("uid 65534"); connections of one user share.
        QString user;
        // For the journal and the refusal: "uid 65534 (nobody)".
        QString who;
        Standing standing = Standing::Other;
    };
    struct Limits {
        int total = 128;
        // The most one user may hold (the owner's own user and root excepted).
        int perUser = 16;
        // Slots no one but root and the owner's user may take...
        int ownerReserve = 8;
        // ...and these, the port group's members too.
        int groupReserve = 8;
    };

    ControlAdmission();
    explicit ControlAdmission(const Limits &limits);

    const Limits &limits() const { return bounds; }
    void setLimits(const Limits &limits) { bounds = limits; }

    // Takes a slot for this peer, or says why not.
    bool admit(const Peer &peer, QString *refusal);
    // Gives back a slot that admit() took.
    void release(const Peer &peer);
    int count() const { return open; }

private:
    Limits bounds;
    int open = 0;
    QHash<QString, int> perUser;
};
