// The floor reference: a bare Qt program of the programs' shape. The main
// thread's timer makes the check of its mode and hands the heartbeat to a
// worker thread (FloorWorker), which makes the exchange on a port it owns,
// with the programs' 10 ms quiet gap, and reports back once. What it costs
// beyond the bare Qt loop is what that shape costs, before any of the
// programs' own work.
//
// tarvelle-bench-qt-floor --port PATH [--tcp HOST:PORT | --ping HOST]
#include "floorworker.h"
#include "referencechecks.h"
#include "referenceoptions.h"

#include <QCoreApplication>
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
    FloorWorker worker(options.port);
    worker.start();

    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(ReferenceOptions::intervalMs);
    const auto beat = [&] {
        if (checks.pass())
            worker.submit();
    };
    QObject::connect(&tick, &QTimer::timeout, &worker, beat);
    tick.start();
    QTimer::singleShot(0, &worker, beat);
    return app.exec();
}
