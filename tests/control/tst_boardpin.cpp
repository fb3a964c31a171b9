// tarvelle-monitorctl's doctor and pin, the real programs, on a sysfs tree
// the test makes and binds over /sys in a private mount namespace: the USB
// identity read from it, the udev rule written into a rules folder of the
// test's own and parsed by Debian's udevadm, Port= pointed at the link, and
// the rule removed again.

#include "coretestmain.h"
#include "ctl/doctor/boardpin.h"
#include "sysfstree.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace
{
// The result of one program run. A code of -1 stands for a run that did not start, did not end in
// time or crashed, which no normal exit gives.
struct Run {
    int code = -1;
    QString out;
    QString err;
};

QByteArray readAll(const QString &path)
{
    // A file that cannot be opened gives the same empty array as an empty one, so a comparison
    // with expected content fails for either.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &content)
{
    // WriteOnly empties a file that is there already. The file is closed when the function
    // returns, so a program started afterwards reads the full content.
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// The same values that initTestCase() puts in the sysfs tree. The pin test relies on that: it
// builds the expected rule from this identity and compares it with the one the program wrote from
// sysfs. The serial number is left to the caller because both the rule's match and the link's name
// depend on it.
UsbIdentity board(const QString &serial)
{
    UsbIdentity identity;
    identity.usb = true;
    identity.vendorId = 0x1a86;
    identity.productId = 0x7523;
    identity.serial = serial;
    identity.location = QStringLiteral("1-1.4");
    return identity;
}
} // namespace

class TestBoardPin : public QObject
{
    Q_OBJECT

private:
    // Holds the sysfs tree, the device links, the rules folder and the configuration. The tests
    // share it, so one that adds a file others must not see has to remove it again.
    QTemporaryDir dir;
    // Whether this machine lets the test mount in a namespace of its own, found out once in
    // initTestCase(). The tests that run the program skip themselves when it is false.
    bool namespaces = false;

    QString path(const char *relative) const { return dir.filePath(QLatin1String(relative)); }

    // The command in a private mount namespace with the test's sysfs over
    // /sys, and the mounts given before it.
    Run inNamespace(const QString &mounts, const QStringList &command) const
    {
        // With sh -c the first argument after the script is $0 and the rest are "$@". The sysfs
        // folder goes in as $0 and the command as "$@", so their spaces and quotes need no
        // escaping. The mounts are pasted into the script itself, and must be empty or end in "&&"
        // to chain with the exec.
        QProcess process;
        // Private propagation keeps the mounts from reaching the rest of the system, and they
        // vanish with the last process in the namespace, so nothing has to be unmounted.
        process.start(
            QStringLiteral("unshare"),
            QStringList{QStringLiteral("--mount"), QStringLiteral("--propagation"),
                        QStringLiteral("private"), QStringLiteral("sh"), QStringLiteral("-c"),
                        QStringLiteral("mount --bind \"$0\" /sys && %1 exec \"$@\"").arg(mounts),
                        path("sys")} +
                command);
        Run run;
        // A program still running after 30 seconds leaves the default Run with its code of -1, and
        // the destructor of QProcess kills it.
        if (!process.waitForFinished(30000))
            return run;
        // After a crash exitCode() means nothing, so it is read for a normal exit only.
        run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.out = QString::fromUtf8(process.readAllStandardOutput());
        run.err = QString::fromUtf8(process.readAllStandardError());
        return run;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // The board the program is to find. Vendor, product, serial number and place on the bus
        // must stay equal to those in board().
        QVERIFY(SysfsTree(path("sys"))
                    .addUsbSerial(QStringLiteral("ttyUSB0"), QStringLiteral("188:0"),
                                  QStringLiteral("1a86"), QStringLiteral("7523"),
                                  QStringLiteral("A9X3K1"), QStringLiteral("1-1.4"),
                                  QStringLiteral("ch341-uart")));
        // The port as udev names it: a by-id link to a node that is not
        // there (the doctor and pin read sysfs by the name).
        QVERIFY(QDir().mkpath(path("dev/serial/by-id")));
        // The target is relative to the link's own folder: from dev/serial/by-id, "../../ttyUSB0"
        // leads to dev/ttyUSB0. It dangles until the doctor's test makes that file for a moment.
        QVERIFY(QFile::link(QStringLiteral("../../ttyUSB0"),
                            path("dev/serial/by-id/usb-1a86_USB_Serial_A9X3K1-if00-port0")));
        QVERIFY(QDir().mkpath(path("rules.d")));
        // Tries the very mount that inNamespace() depends on. Where it is not permitted the flag
        // stays false and the tests are skipped, not failed.
        QProcess probe;
        probe.start(QStringLiteral("unshare"),
                    {QStringLiteral("--mount"), QStringLiteral("--propagation"),
                     QStringLiteral("private"), QStringLiteral("sh"), QStringLiteral("-c"),
                     QStringLiteral("mount --bind \"$0\" /sys"), path("sys")});
        namespaces = probe.waitForFinished(10000) && probe.exitStatus() == QProcess::NormalExit &&
                     probe.exitCode() == 0;
    }

    // In the last row the match and the link treat the quote differently: A"9 loses it in the
    // match, giving A9, and gets an underscore for it in the link, giving A_9.
    void ruleNamesTheBoard_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("match");
        QTest::addColumn<QString>("link");
        QTest::newRow("serial number") << "A9X3K1"
                                       << "ATTRS{serial}==\"A9X3K1\""
                                       << "SYMLINK+=\"tarvelle-board-A9X3K1\"";
        // Without one the board is known by its place on the bus.
        QTest::newRow("no serial number") << ""
                                          << "KERNELS==\"1-1.4\""
                                          << "SYMLINK+=\"tarvelle-board\"";
        // A quote would end udev's value early.
        QTest::newRow("quote in the serial number") << "A\"9"
                                                    << "ATTRS{serial}==\"A9\""
                                                    << "SYMLINK+=\"tarvelle-board-A_9\"";
    }
    void ruleNamesTheBoard()
    {
        QFETCH(QString, serial);
        QFETCH(QString, match);
        QFETCH(QString, link);
        const QString text = BoardPin::ruleText(board(serial), QStringLiteral("dialout"));
        // The pattern wants a first character other than #, so the comment lines fall away and the
        // rules are left.
        const QStringList rules = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                      .filter(QRegularExpression(QStringLiteral("^[^#]")));
        // Everything has to stand in one rule. Spread over two, the link or the group could apply
        // to a device that fails the matches of the other.
        QCOMPARE(rules.size(), 1);
        const QString rule = rules.first();
        QVERIFY(text.startsWith(QLatin1String(BoardPin::ruleMarker)));
        // Parts are looked for one by one, so their order and further parts in the rule are left
        // open.
        for (const QString &part :
             {QStringLiteral("SUBSYSTEM==\"tty\""), QStringLiteral("ATTRS{idVendor}==\"1a86\""),
              QStringLiteral("ATTRS{idProduct}==\"7523\""), match,
              QStringLiteral("ENV{ID_MM_DEVICE_IGNORE}=\"1\""), link,
              QStringLiteral("GROUP=\"dialout\""), QStringLiteral("MODE=\"0660\""),
              QStringLiteral("TAG+=\"systemd\"")})
            QVERIFY2(rule.contains(part), qPrintable(part + QStringLiteral(" in ") + rule));
    }

    void portLineKeepsTheRest_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        // The commented ;Port= has to stay as it is, and only the live line gets the new value.
        QTest::newRow("at the top")
            << "; the port\n;Port=/dev/x\nPort=\nTime=5\n"
            << "; the port\n;Port=/dev/x\nPort=/dev/tarvelle-board\nTime=5\n";
        // Port under [Mqtt] is another setting. The new line therefore goes in before the first
        // section, and 1883 stays.
        QTest::newRow("none yet") << "Time=5\n[Mqtt]\nPort=1883\n"
                                  << "Time=5\nPort=/dev/tarvelle-board\n[Mqtt]\nPort=1883\n";
        // Here [General] counts as the top of the file, so its Port= is replaced and no second one
        // is added above it.
        QTest::newRow("under General") << "[General]\nPort=ttyUSB0\n"
                                       << "[General]\nPort=/dev/tarvelle-board\n";
        QTest::newRow("empty file") << ""
                                    << "Port=/dev/tarvelle-board\n";
    }
    void portLineKeepsTheRest()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        // The whole text is compared, which also catches a lost comment, a moved line or a changed
        // line end.
        QCOMPARE(BoardPin::withPort(before, QStringLiteral("/dev/tarvelle-board")), after);
    }

    void doctorReadsTheIdentityFromSysfs()
    {
        if (!namespaces)
            QSKIP("No private mount namespace here (unshare --mount needs root)");
        // Nothing is ever made at the no-owner path, so the doctor finds no running owner to ask
        // there.
        const Run run = inNamespace(
            QString(), {QStringLiteral(CTL_EXE), QStringLiteral("doctor"), QStringLiteral("--json"),
                        QStringLiteral("--endpoint"), path("no-owner"),
                        path("dev/serial/by-id/usb-1a86_USB_Serial_A9X3K1-if00-port0")});
        // The node is not there: critical, and the identity is not asked.
        QCOMPARE(run.code, 2);
        // Output that is not JSON gives an empty object, whose level is an empty string, so the
        // comparison fails cleanly.
        const QJsonObject answer = QJsonDocument::fromJson(run.out.toUtf8()).object();
        QCOMPARE(answer.value(QStringLiteral("level")).toString(), QStringLiteral("critical"));

        // With the node there (a file of the test's: nothing is opened while
        // a lock names a live holder, the test itself).
        QVERIFY(writeFile(path("dev/ttyUSB0"), QByteArray()));
        QVERIFY(QDir().mkpath(path("lock")));
        // The inner shell writes its own process number to the lock and then becomes the doctor by
        // exec, which keeps the number, so the lock names a live process throughout. Process 4321
        // is written as six spaces and 4321, ten characters wide. arg() replaces the lowest place
        // marker only, so it fills %1 and leaves the %10 of the printf format alone.
        const Run named = inNamespace(
            QStringLiteral("mount --bind \"%1\" /var/lock &&").arg(path("lock")),
            {QStringLiteral("sh"), QStringLiteral("-c"),
             QStringLiteral("printf '%10d\\n' $$ > \"%1/LCK..ttyUSB0\" && exec \"$0\" \"$@\"")
                 .arg(path("lock")),
             QStringLiteral(CTL_EXE), QStringLiteral("doctor"), QStringLiteral("--json"),
             QStringLiteral("--endpoint"), path("no-owner"),
             path("dev/serial/by-id/usb-1a86_USB_Serial_A9X3K1-if00-port0")});
        // Removed before the checks, since a failing check returns at once and would leave the
        // node there for the pin test.
        QFile::remove(path("dev/ttyUSB0"));
        const QJsonArray findings = QJsonDocument::fromJson(named.out.toUtf8())
                                        .object()
                                        .value(QStringLiteral("findings"))
                                        .toArray();
        QString identity;
        for (const QJsonValue &finding : findings) {
            // Without an identity finding the string stays empty, and the check below then prints
            // all the doctor said.
            if (finding.toObject().value(QStringLiteral("topic")) == QLatin1String("identity"))
                identity = finding.toObject().value(QStringLiteral("text")).toString();
        }
        QVERIFY2(identity.contains(QLatin1String("ttyUSB0: USB 1a86:7523, Brumholt Tarvelle "
                                                 "Watchdog, serial A9X3K1, at 1-1.4, driver "
                                                 "ch341-uart")),
                 qPrintable(named.out + named.err));
    }

    void pinWritesTheRuleAndPointsPortAtTheLink()
    {
        if (!namespaces)
            QSKIP("No private mount namespace here (unshare --mount needs root)");
        QVERIFY(
            writeFile(path("tarvelle-monitor.conf"), "; the board's port\nPort=ttyUSB0\nTime=5\n"));
        const Run run =
            inNamespace(QString(), {QStringLiteral(CTL_EXE), QStringLiteral("pin"),
                                    path("dev/serial/by-id/usb-1a86_USB_Serial_A9X3K1-if00-port0"),
                                    QStringLiteral("--rules-folder"), path("rules.d"),
                                    QStringLiteral("--config"), path("tarvelle-monitor.conf"),
                                    QStringLiteral("--yes"), QStringLiteral("--no-reload")});
        QVERIFY2(run.code == 0, qPrintable(run.out + run.err));
        const QString rule = path("rules.d/70-tarvelle-board-A9X3K1.rules");
        const QByteArray text = readAll(rule);
        // The file must equal the rule built in this process from board(), so a field misread from
        // sysfs shows up as a difference.
        QCOMPARE(QString::fromUtf8(text),
                 BoardPin::ruleText(board(QStringLiteral("A9X3K1")), QStringLiteral("dialout")));
        // Only the value of Port changes, and it is the name the rule's SYMLINK gives, under /dev.
        QCOMPARE(readAll(path("tarvelle-monitor.conf")),
                 QByteArray("; the board's port\nPort=/dev/tarvelle-board-A9X3K1\nTime=5\n"));

        // Debian's udevadm parses it: 252 has no "verify", and "test" will not
        // run on a sysfs of the test's (it checks that /sys is the kernel's),
        // so it runs the rules folder on /dev/null's device, in test mode,
        // which creates and changes nothing: a rule it cannot parse is named
        // with its line.
        const QString udevadm = QStandardPaths::findExecutable(QStringLiteral("udevadm"));
        // A warning and not a skip: QSKIP would leave the function here, and the removal below
        // would go unchecked.
        if (udevadm.isEmpty()) {
            qWarning("udevadm is not installed: the rule's parse is not checked");
        } else {
            QVERIFY(QFile::exists(QStringLiteral("/sys/devices/virtual/mem/null")));
            QProcess parse;
            // Both streams are read as one, so a complaint is found whichever of them it is
            // written to.
            parse.setProcessChannelMode(QProcess::MergedChannels);
            // The test's rules folder covers the system's own, and an empty /run hides the rules
            // and device data that the running udev keeps there. /sys is left as the kernel's this
            // time.
            parse.start(QStringLiteral("unshare"),
                        {QStringLiteral("--mount"), QStringLiteral("--propagation"),
                         QStringLiteral("private"), QStringLiteral("sh"), QStringLiteral("-c"),
                         QStringLiteral("mount --bind \"$0\" /etc/udev/rules.d && mount -t tmpfs "
                                        "tmpfs /run && exec \"$@\""),
                         path("rules.d"), udevadm, QStringLiteral("test"),
                         QStringLiteral("--action=add"),
                         QStringLiteral("/sys/devices/virtual/mem/null")});
            QVERIFY(parse.waitForFinished(30000));
            const QString said = QString::fromUtf8(parse.readAll());
            const QString file = QStringLiteral("/etc/udev/rules.d/70-tarvelle-board-A9X3K1.rules");
            // Shows that the file was read at all. Without this the empty list of complaints below
            // would prove nothing.
            QVERIFY2(said.contains(QStringLiteral("Reading rules file: ") + file),
                     qPrintable(said));
            // A complaint begins with the file's path and a colon. The "Reading rules file" line
            // has the path further on, so it does not count. The path is escaped because its dots
            // would match any character.
            const QStringList complaints =
                said.split(QLatin1Char('\n'))
                    .filter(QRegularExpression(QStringLiteral("^") +
                                               QRegularExpression::escape(file) +
                                               QStringLiteral(":")));
            QVERIFY2(complaints.isEmpty(), qPrintable(complaints.join(QLatin1Char('\n'))));
        }

        // No board is named, only the folder: the rule must be found from what lies there.
        const Run removed =
            inNamespace(QString(), {QStringLiteral(CTL_EXE), QStringLiteral("pin"),
                                    QStringLiteral("--remove"), QStringLiteral("--rules-folder"),
                                    path("rules.d"), QStringLiteral("--no-reload")});
        QVERIFY2(removed.code == 0, qPrintable(removed.out + removed.err));
        QVERIFY(!QFile::exists(rule));
    }
};

TARVELLE_CORE_TEST_MAIN(TestBoardPin)
#include "tst_boardpin.moc"
