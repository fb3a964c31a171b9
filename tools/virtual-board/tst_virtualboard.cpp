// Tests of tarvelle-virtual-board: the protocol parser directly, then the program end-to-end
// through its pty (opened with plain POSIX open() + raw termios).
#include "board.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

using vboard::Board;
using vboard::Item;
using vboard::Items;

namespace
{

// Keeps the order in which the board emitted the items, so a test can check positions as well as
// membership.
QStringList logs(const Items &items)
{
    QStringList l;
    for (const Item &it : items)
        if (it.kind == Item::Log)
            l << QString::fromStdString(it.text);
    return l;
}

// Same filter for Reply items, but as raw bytes, so a comparison is exact and involves no text
// decoding.
QList<QByteArray> replies(const Items &items)
{
    QList<QByteArray> l;
    for (const Item &it : items)
        if (it.kind == Item::Reply)
            l << QByteArray::fromStdString(it.text);
    return l;
}

// The running program plus helpers to talk to it.
struct Proc {
    // Lives as long as the Proc; the destructor body still needs it to stop the child.
    QProcess p;
    // Everything read from stdout so far. It only grows, so a later check can still find an
    // earlier event.
    QByteArray out;
    QString path;

    // The program's first stdout line is the pty path. If no newline arrives in time, indexOf
    // gives -1, left(-1) is empty and start reports failure.
    bool start(const QStringList &args)
    {
        p.setProcessChannelMode(QProcess::SeparateChannels);
        p.start(QStringLiteral(VBOARD_EXE), args);
        if (!p.waitForStarted(5000))
            return false;
        const QByteArray first = waitFor("\n");
        path = QString::fromLocal8Bit(first.left(first.indexOf('\n')));
        return !path.isEmpty();
    }
    // Waits until stdout contains `needle`; returns everything read so far.
    QByteArray waitFor(const QByteArray &needle, int ms = 3000)
    {
        // The text is searched before any waiting, so a needle that was already read returns at
        // once. A timeout returns the same way as a hit, which is why callers test the result with
        // contains() again. Appending to out also finds a needle split across two reads.
        QElapsedTimer t;
        t.start();
        while (!out.contains(needle) && t.elapsed() < ms) {
            p.waitForReadyRead(50);
            out += p.readAllStandardOutput();
        }
        return out;
    }
    // A failing QVERIFY returns from the test early; this keeps the child from outliving it.
    ~Proc()
    {
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(3000);
        }
    }
};

int openRaw(const QString &path)
{
    // O_NOCTTY stops the pty from becoming the test's controlling terminal, and O_NONBLOCK keeps a
    // read without data from hanging.
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return -1;
    termios t;
    tcgetattr(fd, &t);
    // Without raw mode the terminal would hold input back until a newline, which the protocol
    // never sends, and would echo the program's replies back to it as requests.
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);
    return fd;
}

// Reads until `want` bytes arrived or `ms` passed.
QByteArray readFor(int fd, int ms, int want = 1 << 20)
{
    // The default `want` is larger than any answer here, so such a call listens for the full `ms`.
    // A read takes up to 256 bytes, so the result can be longer than `want`.
    QByteArray got;
    QElapsedTimer t;
    t.start();
    while (got.size() < want && t.elapsed() < ms) {
        pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, 10) > 0 && (p.revents & POLLIN)) {
            char buf[256];
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n > 0)
                got.append(buf, int(n));
        }
    }
    return got;
}

// Bytes left unread from an earlier request would show up in this answer, so `want` should cover
// the whole expected reply. To prove silence, pass a small `want` and let `ms` run out.
QByteArray ask(int fd, const QByteArray &req, int want, int ms = 1000)
{
    if (::write(fd, req.constData(), size_t(req.size())) != req.size())
        return "write failed";
    return readFor(fd, ms, want);
}

} // namespace

class TestVirtualBoard : public QObject
{
    Q_OBJECT
private slots:
    void parserSplitAndBatched();
    void parserRejectsUnknown();
    void stateAndExpiry();
    void endToEnd();
    void reopenAfterClose();
    void trickleStretchesOneAnswer();
    void badOptionsExit2();
    void refusesRegularFileAsLink();
};

void TestVirtualBoard::parserSplitAndBatched()
{
    Board b(5, 1000, 0);
    Items items;
    b.feed("~", 0, items);
    QVERIFY(items.empty());
    b.feed("W", 0, items);
    QVERIFY(items.empty());
    // The 7 completes the pending ~W; the two requests behind it are handled in the same call, and
    // the replies keep request order.
    b.feed("7~U~I", 0, items);
    QCOMPARE(replies(items), (QList<QByteArray>{"~A", "~A", "~ITVB-virtual-1.00"}));
    QCOMPARE(b.period(), 7);
    QVERIFY(logs(items).contains("STATE period=7"));
    QVERIFY(logs(items).contains("RX req=\"~U\" bytes=7e55"));
}

void TestVirtualBoard::parserRejectsUnknown()
{
    Board b(5, 1000, 0);
    Items items;
    // bad letter, bad digits, stray bytes (zero, invalid UTF-8), doubled '~'
    const char raw[] = "~X~W0~S5\x00\xff\xc3\x28~T3~P2~~U";
    // The explicit length keeps the embedded zero byte as data and drops only the literal's
    // terminator.
    b.feed(std::string_view(raw, sizeof raw - 1), 0, items);
    QCOMPARE(replies(items), (QList<QByteArray>{"~A"}));
    QCOMPARE(b.period(), 5);
    QCOMPARE(b.heartbeats(), 1);
    const QStringList l = logs(items);
    QCOMPARE(l.size(), 2);
    // All rejected bytes up to the valid request form one log entry. Its last 7e is the first of
    // the doubled '~'; the second one starts ~U.
    QCOMPARE(l[0], QString("UNKNOWN bytes=7e587e57307e533500ffc3287e54337e50327e"));
    QCOMPARE(l[1], QString("RX req=\"~U\" bytes=7e55"));
    items.clear();
    b.feed("~W", 0, items); // incomplete request: nothing yet
    QVERIFY(items.empty());
    // A reset reports the half-received request instead of dropping it silently.
    b.resetParser(items);
    QCOMPARE(logs(items), QStringList{"UNKNOWN bytes=7e57"});
}

void TestVirtualBoard::stateAndExpiry()
{
    Board b(1, 100, 0); // period 1 "minute" = 100 ms
    Items items;
    b.tick(99, items);
    QVERIFY(items.empty());
    // The heartbeat at 90 moves the deadline from 100 to 90 + 100 = 190, so 189 is still quiet and
    // 190 expires.
    b.feed("~U", 90, items); // heartbeat restarts the countdown
    items.clear();
    b.tick(189, items);
    QVERIFY(items.empty());
    b.tick(190, items);
    QCOMPARE(b.expiries(), 1);
    QVERIFY(logs(items).value(0).startsWith("EXPIRY period=1 count=1 due=190"));
    items.clear();
    b.feed("~P1~S3~S4~R4", 200, items);
    QVERIFY(b.paused() && b.channel3() && !b.channel4());
    b.tick(10000, items);
    QCOMPARE(b.expiries(), 1); // paused: no expiry
    // -1 means that no deadline is pending.
    QCOMPARE(b.nextDeadline(), -1);
    b.feed("~P0", 10000, items);
    // Resuming starts a full period from the time of the request: 10000 + 100.
    QCOMPARE(b.nextDeadline(), 10100);
    b.feed("~W9", 10050, items);
    // A new period also restarts the countdown: 9 "minutes" of 100 ms from 10050 gives 10950.
    QCOMPARE(b.nextDeadline(), 10050 + 900);
}

void TestVirtualBoard::endToEnd()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString link = dir.filePath("board");
    QVERIFY(QFile::link("/nonexistent/stale", link)); // a stale link gets replaced
    Proc pr;
    QVERIFY(pr.start({"--link", link, "--minute-ms", "300", "--period", "1"}));
    QVERIFY(pr.path.startsWith("/dev/pts/"));
    QCOMPARE(QFileInfo(link).symLinkTarget(), pr.path);

    const int fd = openRaw(link);
    QVERIFY(fd >= 0);
    QCOMPARE(ask(fd, "~U", 2), QByteArray("~A"));
    QCOMPARE(ask(fd, "~I", 18), QByteArray("~ITVB-virtual-1.00"));
    // Asking for one byte makes any reply end the wait early and fail the comparison; silence
    // takes the full 200 ms.
    QCOMPARE(ask(fd, "~X", 1, 200), QByteArray()); // unknown: no answer
    QCOMPARE(ask(fd, "~S", 2, 100), QByteArray()); // split request ...
    QCOMPARE(ask(fd, "3", 2), QByteArray("~A"));   // ... answered once complete
    QCOMPARE(ask(fd, "~W1~U", 4), QByteArray("~A~A"));
    QVERIFY(pr.waitFor(" UNKNOWN bytes=7e58 ").contains(" UNKNOWN bytes=7e58 "));
    QVERIFY(pr.out.contains(" STATE ch3=1 t="));
    QVERIFY(pr.out.contains(" PORT state=open t="));

    // No more heartbeats: the 300 ms "minute" runs out.
    QVERIFY(pr.waitFor(" EXPIRY period=1 count=1 ").contains(" EXPIRY period=1 count=1 "));
    ::close(fd);

    ::kill(pr.p.processId(), SIGTERM);
    QVERIFY(pr.p.waitForFinished(3000));
    QCOMPARE(pr.p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(pr.p.exitCode(), 0);
    // waitFor is not running any more, so output written during shutdown has to be collected here.
    pr.out += pr.p.readAllStandardOutput();
    QVERIFY(pr.out.contains(" STOP reason=SIGTERM "));
    // Both checks are needed: exists() follows links and is also false for a dangling one.
    QVERIFY(!QFileInfo(link).isSymLink());
    QVERIFY(!QFileInfo::exists(link));
}

void TestVirtualBoard::reopenAfterClose()
{
    Proc pr;
    QVERIFY(pr.start({"--delay", "100"}));
    int fd = openRaw(pr.path);
    QVERIFY(fd >= 0);
    // The reply is delayed by 100 ms, so a 50 ms wait must see nothing; the next read collects it.
    QCOMPARE(ask(fd, "~U", 2, 50), QByteArray()); // still on its way
    QCOMPARE(readFor(fd, 500, 2), QByteArray("~A"));
    ::close(fd);
    // Reopening only after this log line makes sure the program has noticed the close.
    QVERIFY(pr.waitFor(" PORT state=closed ").contains(" PORT state=closed "));
    fd = openRaw(pr.path);
    QVERIFY(fd >= 0);
    QCOMPARE(ask(fd, "~P1", 2, 1000), QByteArray("~A"));
    ::close(fd);
    ::kill(pr.p.processId(), SIGINT);
    QVERIFY(pr.p.waitForFinished(3000));
    QCOMPARE(pr.p.exitCode(), 0);
}

// Only the answer to the chosen request trickles: filler first, with gaps the
// monitor takes for one reply, then the answer whole.
void TestVirtualBoard::trickleStretchesOneAnswer()
{
    Proc pr;
    QVERIFY(pr.start({"--trickle", "300", "--trickle-only", "~I"}));
    const int fd = openRaw(pr.path);
    QVERIFY(fd >= 0);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(ask(fd, "~U", 2), QByteArray("~A"));
    // Well below the 300 ms trickle, so this answer cannot have been stretched.
    QVERIFY2(clock.elapsed() < 250, qPrintable(QString::number(clock.elapsed())));

    const QByteArray answer = "~ITVB-virtual-1.00";
    QVERIFY(::write(fd, "~I", 2) == 2);
    clock.start();
    QByteArray got;
    qint64 firstByteMs = -1;
    while (!got.endsWith(answer) && clock.elapsed() < 3000) {
        // Slices of 20 ms show when the first byte came, to within about one slice.
        got += readFor(fd, 20);
        if (firstByteMs < 0 && !got.isEmpty())
            firstByteMs = clock.elapsed();
    }
    const qint64 took = clock.elapsed();
    QVERIFY2(got.endsWith(answer), got.constData());
    QVERIFY2(firstByteMs >= 0 && firstByteMs < 100, qPrintable(QString::number(firstByteMs)));
    // The lower bound leaves 20 ms of tolerance below the configured 300.
    QVERIFY2(took >= 280 && took < 1000, qPrintable(QString::number(took)));
    const QByteArray filler = got.left(got.size() - answer.size());
    QCOMPARE(filler, QByteArray(filler.size(), ' '));
    // At least 30 filler bytes in 300 ms means one per 10 ms on average.
    QVERIFY2(filler.size() >= 30, qPrintable(QString::number(filler.size())));
    QVERIFY(pr.waitFor(" TRICKLE reply=\"~ITVB-virtual-1.00\" ms=300 ").contains(" TRICKLE "));
    QVERIFY(pr.out.contains(" trickle_ms=300 trickle_only=~I "));
    ::close(fd);
}

void TestVirtualBoard::badOptionsExit2()
{
    for (const QStringList &args :
         {QStringList{"--bogus"}, QStringList{"--period", "0"}, QStringList{"--minute-ms", "abc"},
          QStringList{"--link"}, QStringList{"--trickle", "-1"},
          QStringList{"--trickle-only", ""}}) {
        QProcess p;
        p.start(QStringLiteral(VBOARD_EXE), args);
        // An accepted option would leave the program running, and this wait would time out.
        QVERIFY(p.waitForFinished(3000));
        QCOMPARE(p.exitCode(), 2);
        QVERIFY(p.readAllStandardError().contains("Usage:"));
    }
}

void TestVirtualBoard::refusesRegularFileAsLink()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("plain");
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QProcess p;
    p.start(QStringLiteral(VBOARD_EXE), {"--link", file});
    QVERIFY(p.waitForFinished(3000));
    // Distinct from exit code 2, which bad options give.
    QCOMPARE(p.exitCode(), 1);
    // isFile() follows links, so isSymLink() is what shows that the file was not replaced by one.
    QVERIFY(QFileInfo(file).isFile() && !QFileInfo(file).isSymLink());
}

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestVirtualBoard)
#include "tst_virtualboard.moc"
