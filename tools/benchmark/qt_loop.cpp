// The bare Qt reference: one event loop, a QTimer and a QSerialPort making
// the C feeder's exchange, event-driven. Each tick makes the check of its
// mode, opens the port if it is closed, writes "~U" and waits 50 ms for the
// reply; a request left unanswered or a port that fails closes the port, and
// the next tick opens it again. What it costs beyond the C feeder is what Qt
// itself costs for this exchange.
//
// tarvelle-bench-qt-loop --port PATH [--tcp HOST:PORT | --ping HOST]
#include "referencechecks.h"
#include "referenceoptions.h"

#include <QCoreApplication>
#include <QSerialPort>
#include <QTimer>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const ReferenceOptions options = ReferenceOptions::parse(app.arguments());
    if (options.port.isEmpty())
        return 2;
    ReferenceChecks checks(options);
    if (!checks.ready())
        return 1;

    QSerialPort port;
    port.setPortName(options.port);
    QTimer replyWait;
    replyWait.setSingleShot(true);
    replyWait.setTimerType(Qt::PreciseTimer);
    replyWait.setInterval(ReferenceOptions::replyWaitMs);
    QObject::connect(&replyWait, &QTimer::timeout, &port, &QSerialPort::close);
    QObject::connect(&port, &QSerialPort::readyRead, &port, [&] {
        if (port.readAll().contains("~A"))
            replyWait.stop();
    });
    QObject::connect(
        &port, &QSerialPort::errorOccurred, &port, [&](QSerialPort::SerialPortError e) {
            if (e != QSerialPort::NoError && e != QSerialPort::TimeoutError && port.isOpen()) {
                replyWait.stop();
                port.close();
            }
        });

    // The period once at the start, answered or not, as the programs send
    // theirs whatever their checks say; the tick's cost is the heartbeat's.
    if (port.open(QIODevice::ReadWrite)) {
        port.write("~W5");
        port.waitForReadyRead(ReferenceOptions::replyWaitMs);
        port.readAll();
    }

    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(ReferenceOptions::intervalMs);
    const auto beat = [&] {
        if (!checks.pass())
            return;
        if (!port.isOpen() && !port.open(QIODevice::ReadWrite))
            return;
        port.write("~U");
        replyWait.start();
    };
    QObject::connect(&tick, &QTimer::timeout, &port, beat);
    tick.start();
    QTimer::singleShot(0, &tick, beat);
    return app.exec();
}
