// The in-process half of the benchmark: what can only be seen from inside the
// program. It links the program's own library, builds a real MainWindow and
// drives it against the virtual board, then prints its figures as one JSON
// object on stdout:
//   latency:        reply latency of the board on its pty, without the program
//   burst:          1000 requests sent back to back through the request path
//   responsiveness: longest stall of the GUI thread per heartbeat tick in
//                   ping mode (loopback only), and again with a stand-in
//                   ping that never answers (responsiveness_hanging)
#include "fakeports.h"
#include "mainwindowaccess.h"
#include "testwindow.h"

#include <QAction>
#include <QApplication>
#include <QCommandLineParser>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace
{

// Loopback only: the benchmark never sends a packet off this machine.
const QString pingAddress = QStringLiteral("127.0.0.1");

// Runs the event loop until done() holds or the time is up; the GUI thread
// keeps serving the window, the worker's signals and the board's process.
bool runUntil(const std::function<bool()> &done, int timeoutMs)
{
    if (done())
        return true;
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    QTimer check;
    check.setInterval(5);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done() || clock.elapsed() >= timeoutMs)
            loop.quit();
    });
    check.start();
    loop.exec();
    return done();
}

double median(QVector<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const int n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double largest(const QVector<double> &values)
{
    return values.isEmpty() ? 0 : *std::max_element(values.begin(), values.end());
}

struct LoggedRequest {
    QString request;
    qint64 elapsedMs = 0; // board's monotonic clock
    qint64 wallMs = 0;
};

// The requests the board logged (RX lines), from its log file.
QVector<LoggedRequest> boardRequests(const QString &logPath)
{
    QVector<LoggedRequest> list;
    QFile file(logPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return list;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (fields.size() < 4 || fields.at(1) != QLatin1String("RX"))
            continue;
        LoggedRequest r;
        r.elapsedMs = fields.at(0).toLongLong();
        for (const QString &field : fields) {
            if (field.startsWith(QLatin1String("req=\"")) && field.endsWith(QLatin1Char('"')))
                r.request = field.mid(5, field.size() - 6);
            else if (field.startsWith(QLatin1String("t=")))
                r.wallMs = field.mid(2).toLongLong();
        }
        list.append(r);
    }
    return list;
}

// The board as a separate process on its own pty, logging to a file so that
// a full pipe can never hold it up.
class VirtualBoard
{
public:
    VirtualBoard(const QString &program, const QString &dir)
        : linkPath(dir + QStringLiteral("/board")), logPath(dir + QStringLiteral("/board.log"))
    {
        process.setStandardOutputFile(logPath);
        process.setStandardErrorFile(dir + QStringLiteral("/board.err"));
        process.start(program, {QStringLiteral("--link"), linkPath});
    }
    ~VirtualBoard()
    {
        // SIGTERM lets the board remove its link before it goes.
        process.terminate();
        if (!process.waitForFinished(3000))
            process.kill();
        process.waitForFinished(1000);
    }

    bool waitReady()
    {
        return process.waitForStarted(5000) &&
               runUntil([this] { return QFileInfo(linkPath).isSymLink(); }, 5000);
    }

    const QString linkPath;
    const QString logPath;

private:
    QProcess process;
};

// Reply latency of the board itself: a heartbeat written to the pty and the
// whole acknowledgement read back, with plain POSIX calls. This is the part
// of each transaction that the program cannot avoid.
QJsonObject measureLatency(const QString &port, int rounds)
{
    QJsonObject result;
    const int fd = ::open(QFile::encodeName(port).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        result[QStringLiteral("error")] = QStringLiteral("cannot open the board");
        return result;
    }
    termios raw{};
    tcgetattr(fd, &raw);
    cfmakeraw(&raw);
    tcsetattr(fd, TCSANOW, &raw);

    QVector<double> samples;
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (::write(fd, "~U", 2) != 2)
            break;
        int got = 0;
        while (got < 2) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 1000) <= 0)
                break;
            char buffer[16];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0)
                got += int(n);
        }
        if (got < 2)
            break;
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        samples.append(took.count());
    }
    ::close(fd);
    // Give the board time to see the close before the program opens the port.
    QThread::msleep(50);

    result[QStringLiteral("rounds")] = samples.size();
    result[QStringLiteral("median_ms")] = median(samples);
    result[QStringLiteral("max_ms")] = largest(samples);
    return result;
}

// Requests that change nothing the benchmark relies on: heartbeat, period and
// channel release. Self tests and the device query are left out: the query
// opens a modal box.
QStringList burstSequence(int count)
{
    QStringList kinds = {QStringLiteral("~U"), QStringLiteral("~R3"), QStringLiteral("~R4")};
    for (int n = 1; n <= 9; ++n)
        kinds.append(QStringLiteral("~W%1").arg(n));
    QStringList sequence;
    quint32 state = 12345;
    for (int i = 0; i < count; ++i) {
        // A fixed pseudo-random order, so a lost or swapped request shows.
        state = state * 1664525u + 1013904223u;
        sequence.append(kinds.at(int((state >> 16) % quint32(kinds.size()))));
    }
    return sequence;
}

struct Outcomes {
    int responses = 0;
    int errors = 0;
    int timeouts = 0;
    qint64 lastAtNs = 0;
    int total() const { return responses + errors + timeouts; }
};

void countOutcomes(SerialThread &worker, Outcomes &outcomes, const QElapsedTimer &clock,
                   QObject *context)
{
    QObject::connect(&worker, &SerialThread::response, context, [&] {
        ++outcomes.responses;
        outcomes.lastAtNs = clock.nsecsElapsed();
    });
    QObject::connect(&worker, &SerialThread::error, context, [&] {
        ++outcomes.errors;
        outcomes.lastAtNs = clock.nsecsElapsed();
    });
    QObject::connect(&worker, &SerialThread::timeout, context, [&] {
        ++outcomes.timeouts;
        outcomes.lastAtNs = clock.nsecsElapsed();
    });
}

QJsonObject measureBurst(const TestPlatform &platform, const VirtualBoard &board, int count,
                         double latencyMs)
{
    QJsonObject result;
    QElapsedTimer clock;
    clock.start();
    Outcomes outcomes;
    const QStringList sequence = burstSequence(count);
    qint64 burstStartWallMs = 0;
    qint64 startNs = 0;
    {
        // No stored port: the window takes the board from the replaced port
        // list, says the period twice, and starts no heartbeat of its own.
        MainWindow window(TestWindow::options(platform));
        window.show();
        QObject context;
        countOutcomes(MainWindowAccess::worker(window), outcomes, clock, &context);
        if (MainWindowAccess::heartbeatTimer(window)->isActive())
            MainWindowAccess::heartbeatTimer(window)->stop();
        runUntil([&] { return outcomes.total() >= 2; }, 5000);
        outcomes = Outcomes();

        burstStartWallMs = QDateTime::currentMSecsSinceEpoch();
        startNs = clock.nsecsElapsed();
        for (const QString &request : sequence)
            MainWindowAccess::sendRequest(window, ::BoardRequest::fromBytes(request.toLatin1()));
        const qint64 submittedNs = clock.nsecsElapsed();
        runUntil([&] { return outcomes.total() >= count; }, 120000);
        result[QStringLiteral("submit_ms")] = double(submittedNs - startNs) / 1e6;
    }

    const double elapsedMs = double(outcomes.lastAtNs - startNs) / 1e6;
    QStringList received;
    QVector<LoggedRequest> atBoard;
    for (const LoggedRequest &r : boardRequests(board.logPath)) {
        if (r.wallMs >= burstStartWallMs) {
            received.append(r.request);
            atBoard.append(r);
        }
    }
    // In order: what arrived is the submitted sequence with nothing added,
    // swapped or repeated (lost requests are counted apart). A release goes
    // ahead of what is queued, so that a pulse is not lengthened: the order
    // is judged among the queued requests.
    const auto queued = [](const QStringList &requests) {
        QStringList kept;
        for (const QString &request : requests) {
            if (!::BoardRequest::fromBytes(request.toLatin1()).isUrgent())
                kept.append(request);
        }
        return kept;
    };
    const QStringList queuedSent = queued(sequence);
    int next = 0;
    bool inOrder = true;
    for (const QString &request : queued(received)) {
        while (next < queuedSent.size() && queuedSent.at(next) != request)
            ++next;
        if (next == queuedSent.size()) {
            inOrder = false;
            break;
        }
        ++next;
    }
    const double limit = 1000.0 / (double(SerialThread::replyQuietMs) + latencyMs);
    const double perSecond = elapsedMs > 0 ? outcomes.total() * 1000.0 / elapsedMs : 0;
    double boardPerSecond = 0;
    if (atBoard.size() > 1) {
        const qint64 span = atBoard.last().elapsedMs - atBoard.first().elapsedMs;
        if (span > 0)
            boardPerSecond = (atBoard.size() - 1) * 1000.0 / double(span);
    }

    result[QStringLiteral("submitted")] = count;
    result[QStringLiteral("responses")] = outcomes.responses;
    result[QStringLiteral("errors")] = outcomes.errors;
    result[QStringLiteral("timeouts")] = outcomes.timeouts;
    result[QStringLiteral("delivered")] = received.size();
    result[QStringLiteral("in_order")] = inOrder;
    // Complete: every request arrived, none added, whatever went ahead.
    QStringList sentSorted = sequence;
    QStringList receivedSorted = received;
    sentSorted.sort();
    receivedSorted.sort();
    result[QStringLiteral("complete")] = receivedSorted == sentSorted;
    result[QStringLiteral("elapsed_ms")] = elapsedMs;
    result[QStringLiteral("per_transaction_ms")] =
        outcomes.total() > 0 ? elapsedMs / outcomes.total() : 0;
    result[QStringLiteral("tps")] = perSecond;
    result[QStringLiteral("tps_at_board")] = boardPerSecond;
    result[QStringLiteral("quiet_ms")] = SerialThread::replyQuietMs;
    result[QStringLiteral("reply_latency_ms")] = latencyMs;
    result[QStringLiteral("limit_tps")] = limit;
    result[QStringLiteral("ratio_to_limit")] = limit > 0 ? perSecond / limit : 0;
    return result;
}

// The GUI thread's own CPU time: a gap that cost it little CPU was other
// processes running, not the window's work.
qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// A stand-in for ping that never answers, in a folder put first on PATH: each
// tick's check runs until its ping is killed.
bool installHangingPing(const QString &dir)
{
    QFile stub(dir + QStringLiteral("/ping"));
    return stub.open(QIODevice::WriteOnly) && stub.write("#!/bin/sh\nexec sleep 30\n") > 0 &&
           stub.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                               QFileDevice::ExeOwner);
}

// Watches the GUI thread with a 1 ms timer: a gap between two of its shots is
// time the event loop could not serve anything. Each tick's interval (from
// its timer shot to the next one) holds the tick itself and whatever its
// check brings back later: the verdict, the heartbeat, the state and the
// Ping tab's results. The longest gap in each interval is that tick's stall.
// With pingPath set, that folder comes first on PATH.
QJsonObject measureResponsiveness(const TestPlatform &platform, const VirtualBoard &board,
                                  int ticks, const QString &pingPath)
{
    QSettings settings(QStringLiteral("Brumholt"), QStringLiteral("Tarvelle Monitor"));
    settings.setValue(QStringLiteral("Port"), board.linkPath);
    settings.setValue(QStringLiteral("Ping_mode"), true);
    settings.setValue(QStringLiteral("Ping_mode_Addr"), pingAddress);
    settings.setValue(QStringLiteral("PingTimeOut"), 200);
    settings.sync();
    const QByteArray systemPath = qgetenv("PATH");
    if (!pingPath.isEmpty())
        qputenv("PATH", QFile::encodeName(pingPath) + ':' + systemPath);

    QElapsedTimer clock;
    clock.start();
    Outcomes outcomes;
    QVector<double> tickGaps;      // the gap holding the tick itself
    QVector<double> intervalStall; // the longest gap in the tick's interval
    QVector<double> intervalCpu;   // the GUI thread's CPU time in its costliest gap
    double floorStall = 0;         // before the first tick: what the machine costs
    int pendingTicks = 0;
    int pingAnswered = 0;
    {
        MainWindow window(TestWindow::options(platform));
        window.show();
        QObject context;
        countOutcomes(MainWindowAccess::worker(window), outcomes, clock, &context);
        QTimer *heartbeat = MainWindowAccess::heartbeatTimer(window);
        const bool pingOn = MainWindowAccess::form(window).actionPing_mode->isChecked();
        // The two period requests of the start go first, and the window's
        // first paint (fonts and all) is not a tick's doing.
        runUntil([&] { return outcomes.total() >= 2; }, 5000);
        runUntil([] { return false; }, 500);

        qint64 lastShotNs = clock.nsecsElapsed();
        qint64 lastShotCpuNs = threadCpuNs();
        QTimer probe;
        probe.setTimerType(Qt::PreciseTimer);
        probe.setInterval(1);
        QObject::connect(&probe, &QTimer::timeout, &context, [&] {
            const qint64 now = clock.nsecsElapsed();
            const qint64 cpuNow = threadCpuNs();
            const double gapMs = double(now - lastShotNs) / 1e6;
            const double cpuMs = double(cpuNow - lastShotCpuNs) / 1e6;
            lastShotNs = now;
            lastShotCpuNs = cpuNow;
            if (pendingTicks > 0) {
                tickGaps.append(gapMs);
                intervalStall.append(gapMs);
                intervalCpu.append(cpuMs);
                pendingTicks = 0;
            } else if (!intervalStall.isEmpty()) {
                intervalStall.last() = qMax(intervalStall.last(), gapMs);
                intervalCpu.last() = qMax(intervalCpu.last(), cpuMs);
            } else {
                floorStall = qMax(floorStall, gapMs);
            }
        });
        // Connected after the window's own handler, so this runs once the
        // tick has returned to the event loop.
        QObject::connect(heartbeat, &QTimer::timeout, &context, [&] { ++pendingTicks; });
        lastShotNs = clock.nsecsElapsed();
        lastShotCpuNs = threadCpuNs();
        probe.start();
        const int before = outcomes.responses;
        // One tick more than measured: an interval is whole when the next begins.
        runUntil([&] { return tickGaps.size() > ticks; }, (ticks + 3) * 3000 + 5000);
        probe.stop();
        // Each tick whose check passed sends one heartbeat, answered "~A".
        runUntil([&] { return outcomes.responses - before >= ticks; }, 1000);
        pingAnswered = qMin(ticks, outcomes.responses - before);
        if (!pingOn) {
            tickGaps.clear();
            intervalStall.clear();
        }
    }
    qputenv("PATH", systemPath);
    tickGaps = tickGaps.mid(0, ticks);
    intervalStall = intervalStall.mid(0, ticks);
    intervalCpu = intervalCpu.mid(0, ticks);

    const auto array = [](const QVector<double> &values) {
        QJsonArray list;
        for (double v : values)
            list.append(v);
        return list;
    };
    QJsonObject result;
    result[QStringLiteral("address")] = pingAddress;
    result[QStringLiteral("ping")] =
        pingPath.isEmpty() ? QStringLiteral("system") : QStringLiteral("hanging stub");
    result[QStringLiteral("ticks")] = intervalStall.size();
    result[QStringLiteral("ping_answered")] = pingAnswered;
    result[QStringLiteral("tick_gap_ms")] = array(tickGaps);
    result[QStringLiteral("tick_stall_ms")] = array(intervalStall);
    result[QStringLiteral("tick_stall_cpu_ms")] = array(intervalCpu);
    result[QStringLiteral("median_stall_ms")] = median(intervalStall);
    result[QStringLiteral("max_stall_ms")] = largest(intervalStall);
    result[QStringLiteral("max_tick_gap_ms")] = largest(tickGaps);
    result[QStringLiteral("max_stall_cpu_ms")] = largest(intervalCpu);
    result[QStringLiteral("floor_stall_ms")] = floorStall;
    return result;
}

} // namespace

int main(int argc, char *argv[])
{
    // Settings go to a throw-away folder, set before Qt reads the environment.
    QTemporaryDir work;
    if (!work.isValid())
        return 1;
    QDir(work.path()).mkpath(QStringLiteral("config"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(work.path() + QStringLiteral("/config")));
    // Its control endpoint is its own: no other owner is reached, nor does
    // any other front end reach it.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(work.path()));
    qunsetenv("TARVELLE_CONTROL_ENDPOINTS");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    Q_INIT_RESOURCE(resources);
    QApplication app(argc, argv);

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption boardOption(QStringLiteral("board"),
                                         QStringLiteral("The virtual board program."),
                                         QStringLiteral("path"), QStringLiteral(VIRTUAL_BOARD));
    const QCommandLineOption requestsOption(QStringLiteral("requests"),
                                            QStringLiteral("Requests in the burst."),
                                            QStringLiteral("n"), QStringLiteral("1000"));
    const QCommandLineOption ticksOption(QStringLiteral("ticks"),
                                         QStringLiteral("Heartbeat ticks in ping mode."),
                                         QStringLiteral("n"), QStringLiteral("5"));
    parser.addOptions({boardOption, requestsOption, ticksOption});
    parser.process(app);

    VirtualBoard board(parser.value(boardOption), work.path());
    if (!board.waitReady()) {
        std::fprintf(stderr, "the virtual board did not start\n");
        return 1;
    }
    // Whatever asks for the system's serial ports gets the board alone: the
    // machine's real ports are never listed, let alone opened.
    const QString boardPort = board.linkPath;
    TestPlatform platform;
    platform.ports = ([boardPort] { return FakePorts::usb({boardPort}); });

    const QJsonObject latency = measureLatency(board.linkPath, 200);
    QJsonObject result;
    result[QStringLiteral("latency")] = latency;
    result[QStringLiteral("burst")] =
        measureBurst(platform, board, parser.value(requestsOption).toInt(),
                     latency.value(QStringLiteral("median_ms")).toDouble());
    const int ticks = parser.value(ticksOption).toInt();
    result[QStringLiteral("responsiveness")] =
        measureResponsiveness(platform, board, ticks, QString());
    const QString stubDir = work.path() + QStringLiteral("/stub-bin");
    if (!QDir().mkpath(stubDir) || !installHangingPing(stubDir)) {
        std::fprintf(stderr, "the stand-in ping could not be written\n");
        return 1;
    }
    result[QStringLiteral("responsiveness_hanging")] =
        measureResponsiveness(platform, board, ticks, stubDir);

    QTextStream(stdout) << QJsonDocument(result).toJson(QJsonDocument::Indented);
    return 0;
}
