/*
 * Checks the autostart entry from two sides: directly through AutostartEntry, and through the
 * window's action that ticks and unticks it. The helpers read the entry back independently of the
 * code under test: mainGroup() picks out the keys, unescapeString() and execArguments() undo the
 * two layers of escaping, and launchedCommand() joins them into the command a launcher would run.
 * Shared state is the folder named by XDG_CONFIG_HOME, which init() wipes before each test
 * function and data row, so the variable must name a folder that belongs to the test alone.
 * otherFiles() takes snapshots of that folder to show that nothing beside the entry changed.
 */
#include "core/platform/linux/autostartentry.h"
#include "fakeports.h"
#include "mainwindowaccess.h"
#include "testmain.h"
#include "testwindow.h"

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace
{
// Reads the environment on each call. An unset variable would give "/autostart" at the file system
// root.
QString autostartDir()
{
    return qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/autostart");
}

QString entryPath()
{
    return autostartDir() + QStringLiteral("/tarvelle-monitor.desktop");
}

// A file that cannot be opened gives a null array, which compares equal to an empty one. The tests
// rely on this: a row without an entry compares its null array with a file that does not exist.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed check in here marks the test as failed but leaves just this helper, so the caller
// carries on with its next line.
void writeFile(const QString &path, const QByteArray &text)
{
    // The autostart folder does not exist after init(), and QFile does not create missing folders.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(text), qint64(text.size()));
}

// The keys of the [Desktop Entry] group, values as written.
QMap<QString, QString> mainGroup(const QByteArray &text)
{
    // Values keep their escapes, so Exec has to go through unescapeString() next. A key given
    // twice keeps its last value, since insert() replaces.
    QMap<QString, QString> keys;
    bool inMain = false;
    const QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1Char('['))) {
            // Any group header but the main one switches collecting off, so a Hidden=true under
            // [Desktop Action other] is not taken for the entry's own.
            inMain = line == QLatin1String("[Desktop Entry]");
        } else if (inMain && line.contains(QLatin1Char('='))) {
            // Splits at the first '=' so that a value may hold more of them. Trimming both halves
            // makes "Hidden = true" the key "Hidden" with the value "true".
            const int eq = line.indexOf(QLatin1Char('='));
            keys.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
        }
    }
    return keys;
}

// Undoes the string escapes of the file format; false on an unknown escape.
bool unescapeString(const QString &value, QString *out)
{
    // The first of two decoding layers. One backslash in a path is four in the file: this function
    // turns the four into two, and execArguments() turns the two into one.
    out->clear();
    for (int i = 0; i < value.size(); ++i) {
        if (value.at(i) != QLatin1Char('\\')) {
            out->append(value.at(i));
            continue;
        }
        // Steps on to the character after the backslash. A backslash that ends the value has
        // nothing to escape and is an error.
        if (++i == value.size())
            return false;
        switch (value.at(i).unicode()) {
        case 's':
            out->append(QLatin1Char(' '));
            break;
        case 'n':
            out->append(QLatin1Char('\n'));
            break;
        case 't':
            out->append(QLatin1Char('\t'));
            break;
        case 'r':
            out->append(QLatin1Char('\r'));
            break;
        case '\\':
            out->append(QLatin1Char('\\'));
            break;
        default:
            return false;
        }
    }
    return true;
}

// Splits an unescaped Exec value into arguments as a launcher does: double
// quotes with backslash escapes of " ` $ \, and %% for a literal %. Anything
// a launcher would read differently (a reserved character outside quotes, a
// stray backslash, a bare ` or $ inside quotes, a field code) is an error.
bool execArguments(const QString &exec, QStringList *args)
{
    // On failure the list may already hold the arguments finished before the error, so callers
    // must look at the result first.
    args->clear();
    // The double quote is missing from this set because it has a branch of its own before the set
    // is consulted.
    const QString reserved = QStringLiteral("\t\n'\\><~|&;$*?#`()");
    const QString quotable = QStringLiteral("\"`$\\");
    QString current;
    // Tells an empty argument from no argument: "" in quotes sets it and yields an empty string,
    // while a run of several spaces leaves it false and yields nothing.
    bool inArgument = false;
    bool quoted = false;
    for (int i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        // Tested before the quoting state, so %% becomes % both inside and outside quotes. A lone
        // % or a code such as %f fails in either place.
        if (c == QLatin1Char('%')) {
            if (i + 1 == exec.size() || exec.at(i + 1) != QLatin1Char('%'))
                return false;
            current.append(c);
            inArgument = true;
            // Skips the second % of the pair, which would otherwise be judged as the start of a
            // new code.
            ++i;
        } else if (quoted) {
            if (c == QLatin1Char('"')) {
                quoted = false;
            } else if (c == QLatin1Char('\\')) {
                if (i + 1 == exec.size() || !quotable.contains(exec.at(i + 1)))
                    return false;
                current.append(exec.at(++i));
            } else if (quotable.contains(c)) {
                // The double quote and the backslash were handled by the branches above, which
                // leaves these two.
                return false; // a bare ` or $ inside quotes
            } else {
                current.append(c);
            }
        } else if (c == QLatin1Char(' ')) {
            if (inArgument)
                args->append(current);
            current.clear();
            inArgument = false;
        } else if (c == QLatin1Char('"')) {
            // Quotes do not end an argument, they only change how characters are read: a"b c"d is
            // the single argument ab cd.
            quoted = true;
            inArgument = true;
        } else if (reserved.contains(c)) {
            return false;
        } else {
            current.append(c);
            inArgument = true;
        }
    }
    // A quote still open at the end makes the whole value invalid, while an argument still open is
    // simply the last one, as no space follows it.
    if (quoted)
        return false;
    if (inArgument)
        args->append(current);
    return true;
}

// The program a launcher would start from an entry's Exec line.
QStringList launchedCommand(const QByteArray &entry)
{
    // The order of the two steps matters. A dollar sign is stored as \\$ inside quotes. Unescaping
    // gives \$, which then reads as a plain $, whereas splitting first would see an escaped
    // backslash and then a bare $, an error. An entry without Exec decodes to an empty list, and a
    // malformed one to a marker that equals no program path in these tests.
    QString exec;
    QStringList args;
    if (!unescapeString(mainGroup(entry).value(QStringLiteral("Exec")), &exec) ||
        !execArguments(exec, &args))
        return {QStringLiteral("<undecodable>")};
    return args;
}

// Empty when the file passes desktop-file-validate or the tool is missing.
QString validationErrors(const QString &path)
{
    const QString validator =
        QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validator.isEmpty())
        return QString();
    QProcess process;
    // Joins standard error to standard output, so that readAll() below returns the tool's messages
    // whichever stream they went to.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(validator, {path});
    // Also false when the process could not be started, so that case is reported with the same
    // text.
    if (!process.waitForFinished(30000))
        return QStringLiteral("desktop-file-validate did not finish");
    // The exit code decides. Messages printed along with a code of 0 are dropped.
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return QString();
    return QString::fromLocal8Bit(process.readAll());
}

// Every file in the configuration folder but the entry, with its contents.
QMap<QString, QByteArray> otherFiles()
{
    QMap<QString, QByteArray> files;
    const QDir home(qEnvironmentVariable("XDG_CONFIG_HOME"));
    // Hidden files are included so that a leftover temporary file with a leading dot shows up as a
    // difference too.
    QDirIterator it(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Keys are relative to the configuration folder, and values are whole contents, so
        // comparing two snapshots finds files added, removed or altered.
        if (path != entryPath())
            files.insert(home.relativeFilePath(path), readFile(path));
    }
    return files;
}

// The neighbours are chosen to catch a careless removal: another program's entry in the same
// folder, a file whose name begins with the entry's full name, and a file one level up.
void seedNeighbours()
{
    writeFile(autostartDir() + QStringLiteral("/other-program.desktop"),
              "[Desktop Entry]\nType=Application\nName=Other\nExec=other\n");
    writeFile(autostartDir() + QStringLiteral("/tarvelle-monitor.desktop.bak"), "kept\n");
    writeFile(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/unrelated.conf"),
              "[General]\nkey=value\n");
}
} // namespace

// The platform member is shared by the tests and set up once. What is on disk is not shared,
// because init() clears it.
class TestAutostart : public QObject
{
    Q_OBJECT

    TestPlatform platform;

private slots:
    void initTestCase();
    void init();

    void entryLivesInConfigHome();
    void addWritesCompleteValidEntry();
    void execRoundTrip_data();
    void execRoundTrip();
    void addReplacesWholeEntryAtomically();
    void removeDeletesOnlyTheEntry();
    void registrationHonoursDesktopSwitches_data();
    void registrationHonoursDesktopSwitches();
    void windowTickFollowsEntryAndClicks_data();
    void windowTickFollowsEntryAndClicks();
};

void TestAutostart::initTestCase()
{
    // The scan sees no ports, so the machine's own are never opened.
    platform.ports = ([] { return QVector<SerialPortEntry>(); });
    // validationErrors() returns an empty string both for a valid file and for a missing tool, so
    // this notice is the one sign that validation did not take place.
    if (QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate")).isEmpty())
        qInfo("desktop-file-validate not installed: entries are not validated");
}

void TestAutostart::init()
{
    // Removing the root as well takes the autostart folder with it, and
    // addWritesCompleteValidEntry() starts by checking that the folder is absent.
    QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).removeRecursively();
    QDir().mkpath(qEnvironmentVariable("XDG_CONFIG_HOME"));
}

void TestAutostart::entryLivesInConfigHome()
{
    // Ties the helper's path to the one the program uses. The other tests read and write
    // entryPath() and would be looking at the wrong file if the two differed.
    QCOMPARE(AutostartEntry::filePath(), entryPath());
}

void TestAutostart::addWritesCompleteValidEntry()
{
    const QString program = QStringLiteral("/opt/tarvelle/bin/tarvelle-monitor");
    // With no autostart folder yet, add() has to create the folder as well as the file.
    QVERIFY(!QFileInfo::exists(autostartDir()));
    QVERIFY(AutostartEntry::add(program));

    // Nothing beside the entry: no temporary file left behind.
    QCOMPARE(QDir(autostartDir()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("tarvelle-monitor.desktop")});
    const QByteArray text = readFile(entryPath());
    QVERIFY(text.startsWith("[Desktop Entry]\n"));
    const QMap<QString, QString> keys = mainGroup(text);
    QCOMPARE(keys.value(QStringLiteral("Type")), QStringLiteral("Application"));
    QCOMPARE(keys.value(QStringLiteral("Name")), QStringLiteral("Tarvelle Monitor"));
    QCOMPARE(keys.value(QStringLiteral("Icon")), QStringLiteral("tarvelle-monitor"));
    // Neither switch may be written. The rows of registrationHonoursDesktopSwitches() show that an
    // entry without them counts as registered.
    QVERIFY(!keys.contains(QStringLiteral("Hidden")));
    QVERIFY(!keys.contains(QStringLiteral("X-GNOME-Autostart-enabled")));
    QCOMPARE(launchedCommand(text), QStringList{program});
    const QString errors = validationErrors(entryPath());
    QVERIFY2(errors.isEmpty(), qPrintable(errors));
    QVERIFY(AutostartEntry::isRegistered());
}

void TestAutostart::execRoundTrip_data()
{
    QTest::addColumn<QString>("program");
    QTest::newRow("spaces") << QStringLiteral("/opt/Tarvelle Monitor/bin/tarvelle monitor");
    QTest::newRow("double quotes") << QStringLiteral("/opt/say \"hi\"/tarvelle-monitor");
    QTest::newRow("single quote") << QStringLiteral("/home/o'neil/tarvelle-monitor");
    // The launched path must hold the literal text $HOME, not its value, so each $ needs a
    // backslash inside quotes.
    QTest::newRow("dollar") << QStringLiteral("/opt/$HOME/${x}/tarvelle-monitor");
    QTest::newRow("backtick") << QStringLiteral("/opt/`id`/tarvelle-monitor");
    // In C++ escapes, this path has one backslash after "back" and two after "slash". They take
    // four and eight characters in the file.
    QTest::newRow("backslash") << QStringLiteral("/opt/back\\slash\\\\/tarvelle-monitor");
    // Each % has to be doubled. Left as it is, %f would be refused as a field code, and %%u would
    // decode without an error to the wrong text %u.
    QTest::newRow("percent") << QStringLiteral("/opt/100%/%f %%u/tarvelle-monitor");
    QTest::newRow("shell characters") << QStringLiteral("/opt/a;b#c&d|e<f>g*h?(i)~/tarvelle");
    QTest::newRow("non-ASCII") << QStringLiteral("/opt/Überwachung/tarvelle-monitor");
    QTest::newRow("everything at once")
        << QStringLiteral("/opt/a b/\"q\\\"/'s'/$x/`y`/\\z/%u%/ü/tarvelle monitor");
}

// The launcher must start exactly this path, whatever it contains.
void TestAutostart::execRoundTrip()
{
    QFETCH(QString, program);
    QString exec;
    QStringList args;
    // Tests the encoder by itself first, so that a fault in it is told apart from one in writing
    // the file, which the second half covers.
    QVERIFY(unescapeString(AutostartEntry::execValue(program), &exec));
    QVERIFY2(execArguments(exec, &args), qPrintable(exec));
    QCOMPARE(args, QStringList{program});

    QVERIFY(AutostartEntry::add(program));
    QCOMPARE(launchedCommand(readFile(entryPath())), QStringList{program});
    const QString errors = validationErrors(entryPath());
    QVERIFY2(errors.isEmpty(), qPrintable(errors));
}

// A reader that opened the old entry still reads it whole: the new one
// replaces it by rename, never by rewriting it in place.
void TestAutostart::addReplacesWholeEntryAtomically()
{
    // Old content with a switch, a custom key and a second group. Traces of them in the new file
    // would mean that add() merged instead of replacing.
    const QByteArray old = "[Desktop Entry]\nType=Application\nName=Old\nExec=/old/path "
                           "--with --many --arguments\nHidden=true\nX-Custom=1\n"
                           "[Desktop Action extra]\nName=Extra\nExec=/old/extra\n";
    writeFile(entryPath(), old);
    // Opened before add() and not read until after it. An open handle follows the old file through
    // a rename, whereas a rewrite in place would show through it.
    QFile reader(entryPath());
    QVERIFY(reader.open(QIODevice::ReadOnly));
    // The old entry carries Hidden=true, so registration goes from false to true within this test.
    QVERIFY(!AutostartEntry::isRegistered());

    const QString program = QStringLiteral("/new/tarvelle-monitor");
    QVERIFY(AutostartEntry::add(program));

    QCOMPARE(reader.readAll(), old);
    const QByteArray text = readFile(entryPath());
    QVERIFY(!text.contains("Hidden"));
    QVERIFY(!text.contains("X-Custom"));
    QVERIFY(!text.contains("/old/"));
    QVERIFY(!text.contains("[Desktop Action"));
    QCOMPARE(launchedCommand(text), QStringList{program});
    QVERIFY(AutostartEntry::isRegistered());
    QCOMPARE(QDir(autostartDir()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("tarvelle-monitor.desktop")});
}

void TestAutostart::removeDeletesOnlyTheEntry()
{
    seedNeighbours();
    const QMap<QString, QByteArray> neighbours = otherFiles();

    QVERIFY(AutostartEntry::add(QStringLiteral("/opt/tarvelle-monitor")));
    // Compared after add() as well, so adding is held to the same rule as removing.
    QCOMPARE(otherFiles(), neighbours);
    QVERIFY(AutostartEntry::remove());
    QVERIFY(!QFileInfo::exists(entryPath()));
    QVERIFY(!AutostartEntry::isRegistered());
    QCOMPARE(otherFiles(), neighbours);

    // Removing what is already gone succeeds and changes nothing.
    QVERIFY(AutostartEntry::remove());
    QCOMPARE(otherFiles(), neighbours);
}

void TestAutostart::registrationHonoursDesktopSwitches_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<bool>("registered");

    const QByteArray head = "[Desktop Entry]\nType=Application\nName=Tarvelle Monitor\n"
                            "Exec=/opt/tarvelle-monitor\n";
    // A null array stands for "write no file", which the test tells apart with isNull().
    QTest::newRow("no entry") << QByteArray() << false;
    QTest::newRow("plain entry") << head << true;
    QTest::newRow("hidden") << head + "Hidden=true\n" << false;
    QTest::newRow("hidden false") << head + "Hidden=false\n" << true;
    // Spaces around '=' must not hide the switch from the reader.
    QTest::newRow("hidden, spaced") << head + "Hidden = true\n" << false;
    QTest::newRow("gnome disabled") << head + "X-GNOME-Autostart-enabled=false\n" << false;
    QTest::newRow("gnome enabled") << head + "X-GNOME-Autostart-enabled=true\n" << true;
    QTest::newRow("switch in another group")
        << head + "[Desktop Action other]\nName=Other\nHidden=true\n"
        << true;
}

void TestAutostart::registrationHonoursDesktopSwitches()
{
    QFETCH(QByteArray, entry);
    QFETCH(bool, registered);
    if (!entry.isNull())
        writeFile(entryPath(), entry);
    QCOMPARE(AutostartEntry::isRegistered(), registered);
    // Asking never changes the entry.
    QCOMPARE(readFile(entryPath()), entry);
}

void TestAutostart::windowTickFollowsEntryAndClicks_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<bool>("ticked");

    // A path other than this program's still counts: the entry is the record.
    const QByteArray moved = "[Desktop Entry]\nType=Application\nName=Tarvelle Monitor\n"
                             "Exec=\"/opt/old place/tarvelle-monitor\"\n";
    QTest::newRow("no entry") << QByteArray() << false;
    // The quoted Exec names another path, yet the window must show a tick.
    QTest::newRow("entry for a moved program") << moved << true;
    QTest::newRow("hidden entry") << moved + "Hidden=true\n" << false;
    QTest::newRow("gnome disabled entry") << moved + "X-GNOME-Autostart-enabled=false\n" << false;
}

// Each click flips the tick and the registration together; the window
// itself never writes the entry, and nothing else is touched.
void TestAutostart::windowTickFollowsEntryAndClicks()
{
    QFETCH(QByteArray, entry);
    QFETCH(bool, ticked);
    seedNeighbours();
    if (!entry.isNull())
        writeFile(entryPath(), entry);

    // The entry is on disk before the window is built, because the tick is checked straight after
    // construction.
    MainWindow w(TestWindow::options(platform));
    QAction *action = MainWindowAccess::form(w).actionAutostart;
    QVERIFY(action->isVisible());
    QVERIFY(action->isEnabled());
    QCOMPARE(action->isChecked(), ticked);
    QCOMPARE(readFile(entryPath()), entry);
    // Taken after the window exists, so files it creates while starting are part of the baseline
    // and not counted as changes.
    const QMap<QString, QByteArray> neighbours = otherFiles();
    QSettings *settings = MainWindowAccess::settings(w);
    const QStringList settingsKeys = settings->allKeys();

    const QStringList self{QCoreApplication::applicationFilePath()};
    // Two clicks cover both directions from either start. For the moved program the first click
    // deletes the entry and the second writes one with this program's own path. For a hidden entry
    // the first click replaces the file and the second deletes it.
    for (int click = 0; click < 2; ++click) {
        action->trigger();
        ticked = !ticked;
        QCOMPARE(action->isChecked(), ticked);
        QCOMPARE(AutostartEntry::isRegistered(), ticked);
        // Holds after a click but not necessarily before one: a hidden entry starts with a file on
        // disk and no tick.
        QCOMPARE(QFileInfo::exists(entryPath()), ticked);
        if (ticked)
            QCOMPARE(launchedCommand(readFile(entryPath())), self);
        QCOMPARE(otherFiles(), neighbours);
        // The key list staying the same shows that the click added no setting of its own to
        // remember the state.
        QCOMPARE(settings->allKeys(), settingsKeys);
    }
}

TARVELLE_TEST_MAIN(TestAutostart)
#include "tst_autostart.moc"
