#pragma once

#include <QByteArray>
#include <QString>

// The serial worker's end of the line to the board: one port at a time,
// opened, written and read on the worker's thread only, and waited on with
// blocking calls. The platform makes it (Platform::createSerialLine()).
// Error codes are QSerialPort::SerialPortError values on every system.
class SerialLine
{
public:
    virtual ~SerialLine() = default;

    // Opens the port by the name the user stores ("ttyACM0", a path): 9600
    // baud, 8 data bits, no parity, one stop bit, no flow control, raw, held
    // for exclusive use. false: error() and errorString() say why.
    virtual bool open(const QString &portName) = 0;
    // Closes the port, if open; the settings it had before are restored.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    virtual int error() const = 0;
    virtual QString errorString() const = 0;
    virtual void clearError() = 0;

    // Writes all of bytes, waiting at most ms for the line to take them.
    virtual bool write(const QByteArray &bytes, int ms) = 0;
    // Waits at most ms for bytes to read (0: only what is there); false
    // with TimeoutError when none came, or with the line's failure.
    virtual bool waitForReadyRead(int ms) = 0;
    // What a wait has read and read() not yet taken.
    virtual qint64 bytesAvailable() const = 0;
    virtual QByteArray read(qint64 maxBytes) = 0;
    // Drops what was read and not taken, and what the system holds unread.
    virtual void discardInput() = 0;
    // Drops what the system holds unwritten.
    virtual void discardOutput() = 0;
    // Drops what was read and not taken.
    virtual void skipAvailable() = 0;
};
