#pragma once

#include "core/board/usbidentity.h"
#include "core/doctor/doctorfinding.h"

#include <QString>
#include <QVector>

// The doctor's look at what differs by system: the port itself (its device
// and identity, who may open it, what else claims it), who holds it, and
// what the system's service is set to feed. Made by the platform
// (Platform::createPortInspector); the walk itself is PortDoctor's. Its texts
// are translated as the doctor's ("PortDoctor"), so that both systems share
// one translation of each.
class PortInspector
{
public:
    struct Holder {
        qint64 pid = 0; // 0: none seen
        QString program;
        // A Tarvelle Monitor set to feed the port (the running service).
        bool feeder = false;
    };

    virtual ~PortInspector();

    // The port the system's service is set to feed; empty: none.
    virtual QString configuredPort() const = 0;
    // What to do when no port is chosen at all.
    virtual QString noPortFix() const = 0;
    // The name that opens the port ("/dev/ttyUSB0", "COM5").
    virtual QString pathOf(const QString &port) const = 0;
    // Whether two names lead to one port.
    virtual bool samePort(const QString &one, const QString &other) const = 0;
    // Looks at the port itself and adds what it found; false when the port
    // is not there (the walk then looks at the owner only).
    virtual bool inspect(const QString &port, QVector<DoctorFinding> *found) = 0;
    // A process the system names as holding the port.
    virtual Holder holder(const QString &port) const = 0;
    // What the installed service is set to feed, once the owner is known:
    // ownerProgram is the program that answered ("tarvelle-monitord"),
    // empty when none did.
    virtual void inspectService(const QString &port, const QString &ownerProgram, bool ownerFeedsIt,
                                QVector<DoctorFinding> *found) const = 0;
    // Whether a port that refuses to open as held is open in another
    // process (a COM port opens once), rather than closed to this user.
    virtual bool refusalMeansHeld() const = 0;
    // How to have a Tarvelle Monitor feed the board, where none does.
    virtual QString startOwnerFix() const = 0;
    // How to point the owner, which feeds another port, at this one.
    virtual QString pointOwnerFix(const QString &port) const = 0;
    // Where the user sees which device a port is ("ls -l /dev/serial/by-id").
    virtual QString whereDevicesAreListed() const = 0;

protected:
    static void add(QVector<DoctorFinding> *found, const QString &topic, DoctorFinding::Level level,
                    const QString &text, const QString &fix = QString());
    // The port missing, with the names there are instead.
    static void addMissing(QVector<DoctorFinding> *found, const QString &path,
                           const QStringList &names, const QString &noNames);
    // What the device behind the port is: a USB identity, or no USB device.
    static void addIdentity(QVector<DoctorFinding> *found, const QString &path,
                            const QString &device, const UsbIdentity &identity,
                            const QString &fixForNoUsb);
};
