/*
 * Checks that saving code leaves the previous file intact when the new contents cannot be written
 * in full. One test runs the same steps for several kinds of file: save a small version normally,
 * save a larger one in a forked child under a file-size limit, then inspect the path from the
 * parent. The fork keeps the limit away from the test process, and only an exit status comes back
 * from it. The other tests cover the error message and the permission bits of a replaced file.
 */
#include "core/exports/metricstextfile.h"
#include "core/monitorsettings.h"
#include "core/platform/verifiedfilewriter.h"
#include "core/resetguard/resetledger.h"
#include "core/resetguard/resetrecord.h"
#include "coretestmain.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// An unreadable file gives a marker text, so it cannot pass for an empty one in a comparison.
QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Runs save in a child process whose files may not grow past limit bytes,
// as on a full file system: a write past it fails with EFBIG (SIGXFSZ is
// ignored). 1 when save said it succeeded, 0 when it said it failed.
int savedInChild(qint64 limit, const std::function<bool()> &save)
{
    // The child works on a copy of the parent's memory: files it changes are visible afterwards,
    // variables that save changes are not.
    const pid_t child = fork();
    if (child == 0) {
        // By default the signal would kill the child, and the parent would get -1 instead of the
        // answer of save.
        signal(SIGXFSZ, SIG_IGN);
        rlimit bound = {rlim_t(limit), rlim_t(limit)};
        // Exit code 2 is neither answer, so a limit that could not be set does not pass for a
        // failed save.
        if (setrlimit(RLIMIT_FSIZE, &bound) != 0)
            _exit(2);
        // _exit skips destructors and exit handlers, so the child does not delete the temporary
        // folder it shares with the parent or flush copied test output.
        _exit(save() ? 1 : 0);
    }
    int status = 0;
    // A failed fork, a failed wait or death by a signal gives -1, which the callers' comparison
    // with 0 rejects.
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Resets get uptimes 0, 1000, 2000 and so on under one boot id; a higher count serves to make the
// saved file larger.
ResetLedger ledgerOf(int resets)
{
    ResetLedger ledger;
    ledger.noteBoot(QStringLiteral("boot-1"), 60000);
    for (int i = 0; i < resets; ++i) {
        ResetLedger::Reset reset;
        reset.bootId = QStringLiteral("boot-1");
        reset.uptimeMs = 1000 * i;
        ledger.addReset(reset);
    }
    return ledger;
}
} // namespace

// Each file the programs keep is replaced only with what reached the disk:
// on a full disk the old one stays whole, and the caller hears why.
class TestVerifiedSave : public QObject
{
    Q_OBJECT

private slots:
    void fullDiskKeepsTheOldFile_data()
    {
        // The value picks the branch in the test body. Whatever matches none of the named branches
        // runs as the overlay case, so a new row needs its own branch.
        QTest::addColumn<QString>("what");
        QTest::newRow("any file") << "writer";
        QTest::newRow("reset ledger") << "ledger";
        QTest::newRow("withholding record") << "record";
        QTest::newRow("metrics") << "metrics";
        QTest::newRow("settings overlay") << "overlay";
    }

    void fullDiskKeepsTheOldFile()
    {
        QFETCH(QString, what);
        QTemporaryDir dir;
        const QString folder = dir.path();
        QString path;
        std::function<bool(int)> save; // the n-th version of the file
        // Tells whether version 1 is what a reader gets from the disk; every version differs from
        // it in size or count.
        std::function<bool()> readsFirst;
        if (what == QLatin1String("writer")) {
            path = dir.filePath(QStringLiteral("file"));
            save = [path](int n) {
                return VerifiedFileWriter(path).write(QByteArray(100 * n, 'x'));
            };
            readsFirst = [path] { return contentsOf(path) == QByteArray(100, 'x'); };
        } else if (what == QLatin1String("ledger")) {
            path = ResetLedger::filePath(folder);
            // Version 1 holds two resets and version 5 holds ten.
            save = [folder](int n) { return ledgerOf(2 * n).save(folder); };
            readsFirst = [folder] {
                ResetLedger read;
                return read.load(folder) && read.resets().size() == 2;
            };
        } else if (what == QLatin1String("record")) {
            path = ResetRecord::filePath(folder);
            save = [folder](int n) {
                ResetRecord record;
                record.bootId = QStringLiteral("boot-1");
                record.periodMinutes = 5;
                record.why = QString(100 * n, QLatin1Char('w'));
                return record.save(folder);
            };
            readsFirst = [folder] {
                ResetRecord read;
                return ResetRecord::load(folder, &read) && read.why.size() == 100;
            };
        } else if (what == QLatin1String("metrics")) {
            path = dir.filePath(QLatin1String(MetricsTextfile::fileName));
            save = [folder](int n) {
                QString error;
                return MetricsTextfile::writeFile(folder, QByteArray(100 * n, '#') + '\n', &error);
            };
            // 100 characters and the line end make 101.
            readsFirst = [path] { return contentsOf(path).size() == 101; };
        } else {
            path = dir.filePath(QStringLiteral("settings.ini"));
            // The folder check at the end expects settings.ini alone, so saving must not create
            // this file.
            const QString config = dir.filePath(QStringLiteral("config.ini"));
            save = [path, config](int n) {
                MonitorSettings settings(config);
                settings.setOverlay(path);
                settings.setPingAddress(QString(100 * n, QLatin1Char('a')));
                return settings.sync();
            };
            readsFirst = [path, config] {
                MonitorSettings settings(config);
                settings.setOverlay(path);
                return settings.pingAddress().size() == 100;
            };
        }
        QVERIFY(save(1));
        QVERIFY(readsFirst());
        // The raw bytes are kept because readsFirst may compare no more than a length or a count.
        const QByteArray first = contentsOf(path);

        // Room for the old file, not for the new one.
        QCOMPARE(savedInChild(first.size() + 10, [&] { return save(5); }), 0);
        QCOMPARE(contentsOf(path), first);
        QVERIFY(readsFirst());
        // No temporary left beside it.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QFileInfo(path).fileName()});
    }

    void fullDiskIsReported()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("file"));
        QVERIFY(VerifiedFileWriter(path).write("old"));
        // The limit of 10 bytes lies between the 3 bytes of the old file and the 1000 of the new
        // one.
        QCOMPARE(savedInChild(10,
                              [&] {
                                  VerifiedFileWriter writer(path);
                                  // The message exists only in the child's memory, so it is
                                  // checked there. The lambda gives false, hence exit code 0, just
                                  // when the write failed and the message names the path.
                                  return writer.write(QByteArray(1000, 'x')) ||
                                         !writer.errorString().contains(path);
                              }),
                 0);
        QCOMPARE(contentsOf(path), QByteArray("old"));
    }

    // A file made new is the owner's alone unless told otherwise; an
    // existing one keeps its permissions.
    void permissions()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("file"));
        QVERIFY(VerifiedFileWriter(path).write("one"));
        // The mask keeps the owner, group and other bits and drops 0x0700, the bits Qt reports for
        // the current user.
        QCOMPARE(QFile::permissions(path) & 0x7077,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // A new file does not get ReadOther, so finding it after the next write shows that it was
        // carried over.
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadOther));
        QVERIFY(VerifiedFileWriter(path).write("two"));
        QVERIFY(QFile::permissions(path) & QFileDevice::ReadOther);
        VerifiedFileWriter readable(path);
        readable.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                QFileDevice::ReadGroup);
        QVERIFY(readable.write("three"));
        // ReadOther must be gone here: permissions set on the writer replace those of the existing
        // file and are not added to them.
        QCOMPARE(QFile::permissions(path) & 0x7077,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
        QCOMPARE(contentsOf(path), QByteArray("three"));
        // The parent folder does not exist, and the write has to fail instead of creating it.
        VerifiedFileWriter nowhere(dir.filePath(QStringLiteral("missing/file")));
        QVERIFY(!nowhere.write("four"));
        QVERIFY(nowhere.errorString().contains(QStringLiteral("missing/file")));
    }
};

TARVELLE_CORE_TEST_MAIN(TestVerifiedSave)
#include "tst_verifiedsave.moc"
