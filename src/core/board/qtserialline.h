/*
 * Forwards the SerialLine calls to one QSerialPort, so error codes pass through unconverted.
 * Waiting moves arrived bytes into the port's buffer, and read() then takes them from there
 * without blocking.
 */
#pragma once

#include "core/board/serialline.h"

#include <QSerialPort>

// The line over QSerialPort, on a system whose platform has no line of its own.
class QtSerialLine : public SerialLine
{
public:
    bool open(const QString &portName) override;
    void close() override { port.close(); }
    bool isOpen() const override { return port.isOpen(); }

    int error() const override { return port.error(); }
    QString errorString() const override { return port.errorString(); }
    void clearError() override { port.clearError(); }

    bool write(const QByteArray &bytes, int ms) override;
    bool waitForReadyRead(int ms) override { return port.waitForReadyRead(ms); }
    qint64 bytesAvailable() const override { return port.bytesAvailable(); }
    QByteArray read(qint64 maxBytes) override { return port.read(maxBytes); }
    void discardInput() override;
    void discardOutput() override { port.clear(QSerialPort::Output); }
    // Drops only bytes already buffered here; unlike discardInput(), it doesn't clear the system's
    // input.
    void skipAvailable() override { port.skip(port.bytesAvailable()); }

private:
    // Its destructor closes a port still open.
    QSerialPort port;
};
