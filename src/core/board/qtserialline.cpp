/*
 * Drives a QSerialPort whose defaults already give 9600 baud, 8N1 and no flow control.
 */
#include "core/board/qtserialline.h"

bool QtSerialLine::open(const QString &portName)
{
    port.setPortName(portName);
    return port.open(QIODevice::ReadWrite);
}

bool QtSerialLine::write(const QByteArray &bytes, int ms)
{
    // write() only buffers; the wait is what pushes the bytes out.
    return port.isOpen() && !bytes.isEmpty() && port.write(bytes) > 0 &&
           port.waitForBytesWritten(ms);
}

void QtSerialLine::discardInput()
{
    port.clear(QSerialPort::Input);
    port.skip(port.bytesAvailable());
}
