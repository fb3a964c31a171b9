#pragma once

#include "core/board/serialline.h"

#include <QByteArray>
#include <QString>

#include <termios.h>

// The line as the raw device: a descriptor opened non-blocking, raw
// termios, TIOCEXCL, and poll() for the waits. The lock file is the one
// QSerialPort takes, in the same folder and with the same contents, so that
// any program that honours it sees the port held; its contents are made
// once, and it is written without a sync, which only a crash could lose.
class RawSerialLine : public SerialLine
{
public:
    RawSerialLine();
    ~RawSerialLine() override;

    bool open(const QString &portName) override;
    void close() override;
    bool isOpen() const override { return descriptor >= 0; }

    int error() const override { return code; }
    QString errorString() const override { return text; }
    void clearError() override;

    bool write(const QByteArray &bytes, int ms) override;
    bool waitForReadyRead(int ms) override;
    qint64 bytesAvailable() const override { return buffered.size(); }
    QByteArray read(qint64 maxBytes) override;
    void discardInput() override;
    void discardOutput() override;
    void skipAvailable() override { buffered.clear(); }

    // Where QSerialPort keeps the lock file of a port (its system path).
    static QString lockFilePath(const QString &systemLocation);

private:
    bool takeLock(const QString &path);
    void releaseLock();
    bool configure();
    void fail(int error, int errnoValue);
    void failWith(int error, const QString &reason);

    int descriptor = -1;
    int lockDescriptor = -1;
    QString lockPath;
    termios before{};
    QByteArray lockContents;
    QByteArray buffered;
    int code = 0;
    QString text;
};
