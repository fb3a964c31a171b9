#include "core/journal/eventjournal.h"
#include "core/monitor.h"
#include "coretestmain.h"
#include "ptyboard.h"
#include "testplatform.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// A board unplugged and plugged back in, played by a pseudo-terminal behind
// a link like udev's in /dev/serial/by-id, which the test removes and makes
// again. The ticks are a minute apart: only the machine's port watcher can
// feed the returned board within the bounds here.
class TestHotPlug : public QObject
{
    Q_OBJECT

private:
    static constexpr int tickMs = 60000;

private slots:
    void returnedPortIsFedAtOnce_data()
    {
        QTest::addColumn<bool>("renamedIntoPlace");
        QTest::addColumn<bool>("folderRemoved");
        QTest::newRow("link made") << false << false;
        // udev makes a link under a scratch name, then renames it.
        QTest::newRow("link renamed into place") << true << false;
        // udev removes /dev/serial/by-id with the last link in it.
        QTest::newRow("folder made again") << false << true;
    }
    void returnedPortIsFedAtOnce()
    {
        QFETCH(bool, renamedIntoPlace);
        QFETCH(bool, folderRemoved);
        PtyBoard board;
        QVERIFY(board.isValid());
        QTemporaryDir dir;
        const QString byId = dir.filePath(QStringLiteral("serial/by-id"));
        const QString link = byId + QStringLiteral("/usb-Brumholt_Tarvelle_Watchdog-if00");
        QVERIFY(QDir().mkpath(byId));
        QVERIFY(QFile::link(board.portName(), link));

        TestPlatform platform;
        Monitor::Options options;
        options.tickMs = tickMs;
        Monitor monitor(platform, options, new EventJournal(dir.filePath(QStringLiteral("state"))));
        monitor.setSleepWatcher(nullptr);
        monitor.setPort(link);
        monitor.start();
        QTRY_VERIFY_WITH_TIMEOUT(board.requestBytes().contains("~W5"), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(board.programOpenCount(), 1, 5000);

        // Unplugged: the port is let go at once, so that the kernel can give
        // the board back its name; the next tick finds it missing.
        QVERIFY(QFile::remove(link));
        if (folderRemoved)
            QVERIFY(QDir(byId).removeRecursively());
        QTRY_COMPARE_WITH_TIMEOUT(board.programOpenCount(), 0, 5000);
        monitor.tick();
        QTRY_COMPARE_WITH_TIMEOUT(monitor.state()->kind(), LinkState::Kind::PortUnavailable, 5000);
        board.clear();

        // Another adapter's link in the folder is nothing to open.
        QVERIFY(QDir().mkpath(byId));
        QVERIFY(QFile::link(board.portName(), byId + QStringLiteral("/usb-Other_Adapter-if00")));
        QTest::qWait(300);
        QCOMPARE(board.requestBytes(), QList<QByteArray>());

        const qint64 returnedAt = board.elapsedMs();
        if (renamedIntoPlace) {
            const QString scratch = byId + QStringLiteral("/.#usb-scratch");
            QVERIFY(QFile::link(board.portName(), scratch));
            QVERIFY(QFile::rename(scratch, link));
        } else {
            QVERIFY(QFile::link(board.portName(), link));
        }
        QTRY_VERIFY_WITH_TIMEOUT(board.requestBytes().contains("~U"), 10000);
        const QVector<PtyBoard::Request> got = board.requests();
        QCOMPARE(got.at(0).bytes, QByteArray("~W5"));
        QCOMPARE(got.at(1).bytes, QByteArray("~U"));
        // The goal is 1 s; the bound leaves room for a loaded machine and
        // stays far below the next tick.
        QVERIFY2(got.at(1).atMs - returnedAt < 3000,
                 qPrintable(QString::number(got.at(1).atMs - returnedAt)));
        QTRY_COMPARE_WITH_TIMEOUT(monitor.state()->kind(), LinkState::Kind::Answering, 5000);
        // The period went with the port's return: the answer owes no other.
        QTest::qWait(300);
        QCOMPARE(board.requestBytes().count("~W5"), 1);
    }
};

TARVELLE_CORE_TEST_MAIN(TestHotPlug)
#include "tst_hotplug.moc"
