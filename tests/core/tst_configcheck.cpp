/*
 * Writes small settings files into a temporary folder and checks what ConfigCheck says of them.
 * There are two kinds of verdict: refusals(), the reasons not to adopt a file while a given port
 * is being fed, and problems(), the full list of faults whatever is being fed. Tables cover the
 * refusals, the files that cannot be read and the suggestion for a mistyped key; one longer file
 * then holds many faults at once.
 */
#include "core/configcheck.h"
#include "coretestmain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

// Configuration files as an administrator leaves them, judged before the
// service adopts one.
class TestConfigCheck : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // A file of its own for each case: QSettings' cache would take a file
    // rewritten within the same instant at the same size for the old one.
    QString write(const QByteArray &text, const QString &name = QStringLiteral("monitor.conf"))
    {
        // The row's name goes in front of the file name, with slashes replaced because they would
        // point into a folder. A test without a table has no row name, so its files share the
        // plain name.
        const QString path =
            dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace('/', '_') + name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QString();
        // The text may still be in the buffer here. The file is closed as the function returns,
        // which writes it out before the caller can use the path.
        file.write(text);
        return path;
    }

private slots:
    void nearestKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("nearest");
        // Two letters changing places still count as near, though both positions differ.
        QTest::newRow("swapped letters") << "Prot"
                                         << "Port";
        QTest::newRow("lower case") << "port"
                                    << "Port";
        QTest::newRow("upper case") << "PING_MODE"
                                    << "Ping_mode";
        // The nearest key wins, not the first that looks alike: one added letter gives
        // Ping_mode_Addr, while Ping_mode is several letters away.
        QTest::newRow("a letter missing") << "Ping_mod_Addr"
                                          << "Ping_mode_Addr";
        QTest::newRow("a letter too many") << "Stop_actions"
                                           << "Stop_action";
        // Nothing is near enough, so the answer is empty and no suggestion is made.
        QTest::newRow("another word") << "Colour"
                                      << "";
    }

    void nearestKey()
    {
        QFETCH(QString, key);
        QTEST(ConfigCheck::nearestKey(key), "nearest");
    }

    // What would drop the port being fed, and what would not.
    void refusals_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("overlay"); // Port= in settings.ini; empty: no file
        QTest::addColumn<QString>("reason");  // part of the one refusal; empty: none
        // The file names ttyUSB1 while ttyUSB0 is being fed. Moving to another port is no reason
        // to refuse; ending up with none is.
        QTest::newRow("a port") << QByteArray("Port=/dev/ttyUSB1\n") << ""
                                << "";
        QTest::newRow("typo Prot") << QByteArray("Prot=/dev/ttyUSB0\n") << ""
                                   << "sets no Port= (Prot= is not a setting; did you mean Port=?";
#ifndef Q_OS_WIN
        // Windows reads INI keys case-blind: there port= is Port=.
        QTest::newRow("lower-case port") << QByteArray("port=/dev/ttyUSB0\n") << ""
                                         << "did you mean Port=?";
#endif
        // The last of two equal keys applies, so the empty one hides the good port above it.
        QTest::newRow("second, empty Port=") << QByteArray("Port=/dev/ttyUSB0\nPort=\n") << ""
                                             << "Port= is empty in";
        QTest::newRow("under another section") << QByteArray("[Board]\nPort=/dev/ttyUSB0\n") << ""
                                               << "sets no Port=";
        // The main file has no Port= of its own, but the overlay supplies one, so the two together
        // still feed a board.
        QTest::newRow("the overlay names it") << QByteArray("Time=3\n") << "/dev/ttyUSB0"
                                              << "";
        // QSettings reads keys under [General] as if they stood under no section, unlike those
        // under [Board] above.
        QTest::newRow("under [General]") << QByteArray("[General]\nPort=/dev/ttyUSB0\n") << ""
                                         << "";
    }

    void refusals()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, overlay);
        QFETCH(QString, reason);
        const QString file = write(text);
        // The overlay gets another file name, or it would overwrite the file just written. An
        // empty path stands for having no overlay.
        const QString overlayFile = overlay.isEmpty() ? QString()
                                                      : write("Port=" + overlay.toUtf8() + '\n',
                                                              QStringLiteral("over.ini"));
        const ConfigCheck check(file, overlayFile);
        const QStringList refusals = check.refusals(QStringLiteral("/dev/ttyUSB0"));
        if (reason.isEmpty()) {
            QVERIFY2(refusals.isEmpty(), qPrintable(refusals.join('\n')));
            return;
        }
        // Exactly one refusal, so that a single fault is not reported twice in different words.
        QCOMPARE(refusals.size(), 1);
        QVERIFY2(refusals.first().contains(reason), qPrintable(refusals.first()));
        QVERIFY2(
            refusals.first().contains(QStringLiteral("stop feeding the board on /dev/ttyUSB0")),
            qPrintable(refusals.first()));
        // Nothing fed yet: nothing to drop.
        QVERIFY(check.refusals(QString()).isEmpty());
    }

    void unreadable_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("deleted") << "deleted"
                                 << "does not exist";
        QTest::newRow("a folder") << "folder"
                                  << "is a folder, not a settings file";
#ifndef Q_OS_WIN
        // Root reads any file; Windows keeps no such mode bits.
        if (::geteuid() != 0)
            QTest::newRow("no permission") << "unreadable"
                                           << "Cannot read";
#endif
    }

    // Refused whether or not a port is fed: nothing in it can be trusted.
    void unreadable()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        // For the deleted case nothing is ever made at this path, which is all that case needs.
        QString path = dir.filePath(kind);
        if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(path));
        if (kind == QLatin1String("unreadable")) {
            // The content is a good one, so the missing right to read is the only thing left to
            // refuse.
            path = write("Port=/dev/ttyUSB0\n", kind);
            QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        }
        const ConfigCheck check(path);
        QVERIFY(!check.isReadable());
        for (const QString &port : {QString(), QStringLiteral("/dev/ttyUSB0")}) {
            const QStringList refusals = check.refusals(port);
            QCOMPARE(refusals.size(), 1);
            QVERIFY2(refusals.first().contains(reason), qPrintable(refusals.first()));
            QVERIFY(refusals.first().endsWith(QStringLiteral("the settings in effect stay")));
        }
        // What cannot be read is one problem; no complaint about a missing port is added to it.
        QCOMPARE(check.problems().size(), 1);
    }

    // Every problem at once, each named by its line.
    void problemsNameEveryFault()
    {
        const QString path = write("Prot=/dev/ttyUSB0\n;Port=/dev/serial/by-id/x\nPort=\nPort=\n"
                                   "Ping_mode=ture\nTime=five\nColour=blue\n");
        const QStringList problems = ConfigCheck(path).problems();
        const QStringList expected = {
            "Prot= is not a setting; did you mean Port=? (line 1)",
            "Port= is set on line 3 and again on line 4; the last one applies",
            "Colour= is not a setting; it is ignored (line 7)",
            "Time=five is not a whole number",
            "Ping_mode=ture is not a yes/no value",
            "Port= is empty in " + path + ": the service feeds no board",
        };
        // The equal count rules out further problems, and the loop then finds each expected part
        // wherever it stands, so the order is left open.
        QCOMPARE(problems.size(), expected.size());
        for (const QString &part : expected)
            QVERIFY2(!problems.filter(part).isEmpty(),
                     qPrintable(part + "\n" + problems.join('\n')));
        // The counterpart: a file with only known keys and fitting values has no problems at all.
        QVERIFY(ConfigCheck(write("Port=/dev/ttyUSB0\nTime=3\nStop_action=pause\n"))
                    .problems()
                    .isEmpty());
    }
};

TARVELLE_CORE_TEST_MAIN(TestConfigCheck)
#include "tst_configcheck.moc"
