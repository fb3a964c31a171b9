// SingleInstance in-process: two objects on one test-unique name play the
// first and a later start.

#include "gui/singleinstance.h"
#include "testmain.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
// What a crashed first instance leaves: a socket file nobody listens on.
bool leaveStaleSocket(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(path);
    if (encoded.size() >= int(sizeof(address.sun_path))) {
        ::close(fd);
        return false;
    }
    std::memcpy(address.sun_path, encoded.constData(), encoded.size());
    const bool bound =
        ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0;
    ::close(fd); // no listen(), no unlink()
    return bound;
}
} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void laterStartsActivateTheFirst();
    void staleSocketIsTakenOver();
    void nameHoldsUserAndSettingsFolder();

private:
    QTemporaryDir dir;
    QString name() const { return dir.filePath(QStringLiteral("instance")); }
};

void TestSingleInstance::laterStartsActivateTheFirst()
{
    {
        SingleInstance first(name());
        QSignalSpy activations(&first, &SingleInstance::activationRequested);
        QCOMPARE(first.start(), SingleInstance::Role::First);
        QVERIFY(first.isListening());

        // Each later start asks once and does not listen itself.
        for (int start = 1; start <= 2; ++start) {
            SingleInstance later(name());
            QCOMPARE(later.start(), SingleInstance::Role::Second);
            QVERIFY(!later.isListening());
            QTRY_COMPARE_WITH_TIMEOUT(activations.count(), start, 5000);
        }
        // A client that connects and says nothing is no request.
        QLocalSocket idle;
        idle.connectToServer(name());
        QVERIFY(idle.waitForConnected(2000));
        QTest::qWait(200);
        idle.disconnectFromServer();
        QTest::qWait(100);
        QCOMPARE(activations.count(), 2);
    }
    // The first one ended cleanly: the next start is the first again.
    QVERIFY(!QFileInfo::exists(name()));
    SingleInstance next(name());
    QCOMPARE(next.start(), SingleInstance::Role::First);
}

void TestSingleInstance::staleSocketIsTakenOver()
{
    const QString stale = dir.filePath(QStringLiteral("crashed"));
    QVERIFY(leaveStaleSocket(stale));
    QVERIFY(QFileInfo::exists(stale));

    SingleInstance restarted(stale);
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(restarted.start(), SingleInstance::Role::First);
    QVERIFY2(timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));
    QVERIFY(restarted.isListening());

    // It really serves the name now.
    QSignalSpy activations(&restarted, &SingleInstance::activationRequested);
    SingleInstance later(stale);
    QCOMPARE(later.start(), SingleInstance::Role::Second);
    QTRY_COMPARE_WITH_TIMEOUT(activations.count(), 1, 5000);
}

void TestSingleInstance::nameHoldsUserAndSettingsFolder()
{
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());

    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("a")).toLocal8Bit());
    const QString a = SingleInstance::defaultServerName();
    const QString aAgain = SingleInstance::defaultServerName();
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("b")).toLocal8Bit());
    const QString b = SingleInstance::defaultServerName();
    qunsetenv("XDG_RUNTIME_DIR");
    const QString withoutRuntime = SingleInstance::defaultServerName();

    qputenv("XDG_CONFIG_HOME", savedConfig);
    if (savedRuntime.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", savedRuntime);

    const QString user = QStringLiteral("tarvelle-monitor-%1-").arg(getuid());
    QCOMPARE(a, aAgain);
    QVERIFY2(a.startsWith(runtime.path() + QLatin1Char('/') + user), qPrintable(a));
    QVERIFY2(a != b, qPrintable(a + QLatin1Char(' ') + b));
    // Without a runtime folder: a bare name, which Qt places in the temporary folder.
    QVERIFY2(withoutRuntime.startsWith(user), qPrintable(withoutRuntime));
    // A Unix socket path must fit in sockaddr_un.
    QVERIFY(a.toLocal8Bit().size() < 100);
}

TARVELLE_TEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
