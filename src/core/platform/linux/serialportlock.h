#pragma once

#include <QString>
#include <QStringList>

// Who holds a serial port, read from its lock file: the "LCK..<name>" files
// that QSerialPort, minicom, picocom and the UUCP tools keep in /var/lock.
// Understands QSerialPort's (QLockFile: pid, program, host, ... one a line)
// and the UUCP ones (the pid in ASCII, padded, perhaps followed by a program
// and user name; or the pid as 4 binary bytes).
class SerialPortLock
{
public:
    struct Holder {
        qint64 pid = 0; // 0: no live holder known
        QString program;
    };

    // Where lock files are kept, in the order QSerialPort looks: /var/lock,
    // then the temporary folder when /var/lock is not writable.
    static QStringList defaultDirectories();

    explicit SerialPortLock(const QStringList &directories = defaultDirectories());

    // The lock file names that may guard the port: QSerialPort's (the name
    // under /dev/, or the whole path, '/' becoming '_'), and for a link such
    // as /dev/serial/by-id/... the same for the device it points to.
    static QStringList lockFileNames(const QString &portName);

    // The live process a lock file names; pid 0 when there is no lock file,
    // it names no process that is alive, or it cannot be read.
    Holder holder(const QString &portName) const;

    // "held by minicom (pid 1234)"; empty when no live holder is known.
    QString holderDescription(const QString &portName) const;

private:
    static Holder parseLockFile(const QByteArray &content);

    QStringList lockDirectories;
};
