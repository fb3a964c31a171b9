// The shell completions of tarvelle-monitorctl in a real bash with Debian's
// bash-completion loaded, found where that loader looks for them, and asking
// the real command line for names from an owner the test hosts.

#include "control/controlserver.h"
#include "control/controlstatus.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace
{
// The script below loads the same path, so the two have to be changed together.
const QString bashCompletion = QStringLiteral("/usr/share/bash-completion/bash_completion");

// Completes the last word of the line as bash does on Tab, and prints the
// choices sorted on one line.
const char *completeScript = R"(
. /usr/share/bash-completion/bash_completion
line=$1
read -ra COMP_WORDS <<< "$line"
[[ $line == *' ' ]] && COMP_WORDS+=("")
COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
COMP_LINE=$line
COMP_POINT=${#line}
__load_completion tarvelle-monitorctl || { echo "no completion found"; exit 1; }
function=$(complete -p tarvelle-monitorctl | sed -n 's/.*-F \([^ ]*\) .*/\1/p')
"$function" tarvelle-monitorctl "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd ' '
)";
} // namespace

// The owner runs in this process and the shell is a child of it. For names, the completion runs
// tarvelle-monitorctl, which connects back to the endpoint here, so the test's event loop has to
// turn while the shell works.
class CompletionTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void bash_data();
    void bash();
    void zshReadsItsFile();

private:
    // Also serves as the shell's home and takes zsh's dump file, so the user's own files are
    // neither read nor changed.
    QTemporaryDir folder;
    QString endpoint;
    // Made in initTestCase() as a child of the test object, and serves all the rows of bash().
    ControlServer *server = nullptr;
};

void CompletionTest::initTestCase()
{
    // A skip in initTestCase() skips the whole test, the zsh function included.
    if (!QFile::exists(bashCompletion) ||
        QStandardPaths::findExecutable(QStringLiteral("bash")).isEmpty())
        QSKIP("bash-completion is not installed");
    // Where bash-completion looks, as the package installs it.
    const QString completions =
        folder.filePath(QStringLiteral("share/bash-completion/completions"));
    QVERIFY(QDir().mkpath(completions));
    // The loader picks a file by the command's name, so the link has to be called exactly that,
    // whatever the source file is called.
    QVERIFY(QFile::link(QStringLiteral(COMPLETION_BASH),
                        completions + QStringLiteral("/tarvelle-monitorctl")));

    endpoint = folder.filePath(QStringLiteral("control"));
    server = new ControlServer(this);
    server->setOwner(QStringLiteral("tarvelle-monitord"), QStringLiteral("system service"));
    QString error;
    // The rows with names need a listening owner, so a failure here ends the test early and shows
    // the reason.
    QVERIFY2(server->listen(endpoint, ControlEndpoint::Scope::User, &error), qPrintable(error));
    ControlStatus status;
    status.state = QStringLiteral("answering");
    status.level = ControlStatus::Level::Protected;
    status.text = QStringLiteral("Board answering");
    status.periodMinutes = 5;
    // The lists an owner with checks and applications reports; their
    // evidence holds what a careless reader would take for names.
    status.extra = {
        {QStringLiteral("checks"),
         QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("web")},
                                {QStringLiteral("kind"), QStringLiteral("http")},
                                {QStringLiteral("evidence"),
                                 QStringLiteral("returned 503, \"name\": [x]")}},
                    QJsonObject{{QStringLiteral("name"), QStringLiteral("db-1")},
                                {QStringLiteral("kind"), QStringLiteral("tcp")}}}},
        {QStringLiteral("applications"),
         QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("signage.player")},
                                {QStringLiteral("note"), QStringLiteral("rendered item 42")}},
                    QJsonObject{{QStringLiteral("name"), QStringLiteral("nightly_backup")}}}},
    };
    // Set before any shell starts, so the first client already gets the lists of checks and
    // applications.
    server->setStatus(status);
}

void CompletionTest::bash_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("choices");
    QTest::addColumn<QString>("language");
    // Qt calls this after initTestCase(), so the endpoint is filled in by now.
    const QString at = QStringLiteral("tarvelle-monitorctl --endpoint ") + endpoint + ' ';
    // The space at the end matters: the script then adds an empty word to complete, which matches
    // every verb. Without it the program's own name would be the word.
    QTest::newRow("verbs")
        << "tarvelle-monitorctl "
        << "app check check-remove check-set check-test checks doctor events firmware pause "
           "period pin pulse release reload resume set status test"
        << QString();
    QTest::newRow("a verb begun") << "tarvelle-monitorctl re"
                                  << "release reload resume" << QString();
    // The 3 is the value of --timeout and must not be taken for the verb.
    QTest::newRow("after an option") << "tarvelle-monitorctl --timeout 3 st"
                                     << "status" << QString();
    QTest::newRow("options") << "tarvelle-monitorctl --f"
                             << "--follow" << QString();
    QTest::newRow("channels") << "tarvelle-monitorctl pulse "
                              << "3 4" << QString();
    QTest::newRow("pulse kinds") << "tarvelle-monitorctl pulse 4 "
                                 << "power reset" << QString();
    QTest::newRow("self tests") << "tarvelle-monitorctl test "
                                << "1 2" << QString();
    // The script prints one empty line for no choices, which trimmed() turns into the empty string
    // expected here.
    QTest::newRow("nothing after a whole command") << "tarvelle-monitorctl set 3 "
                                                   << "" << QString();
    // The script sorts, so db-1 comes first although the owner lists web first.
    QTest::newRow("check names") << at + "checks "
                                 << "db-1 web" << QString();
    // Only the names that begin with the typed s are offered, so nightly_backup is left out.
    QTest::newRow("application names") << at + "app kick s"
                                       << "signage.player" << QString();
    // Nothing listens at this path. The completion has to end quietly with no choices.
    QTest::newRow("no owner, no names")
        << "tarvelle-monitorctl --endpoint " + folder.filePath(QStringLiteral("none")) + " checks "
        << "" << QString();
    // The help is in the user's language; the commands are read from it
    // in English.
    QTest::newRow("in German") << "tarvelle-monitorctl re"
                               << "release reload resume"
                               << "de_DE.UTF-8";
}

void CompletionTest::bash()
{
    QFETCH(QString, line);
    QFETCH(QString, choices);
    QFETCH(QString, language);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // For "de_DE.UTF-8" LANGUAGE becomes "de". Rows without a language run in the locale the test
    // was started in.
    if (!language.isEmpty()) {
        environment.insert(QStringLiteral("LC_ALL"), language);
        environment.insert(QStringLiteral("LANGUAGE"), language.left(2));
    }
    // The folder of the built program goes first, so the completion asks that one and not an
    // installed copy.
    environment.insert(QStringLiteral("PATH"), QFileInfo(QStringLiteral(CTL_EXE)).absolutePath() +
                                                   ':' + environment.value(QStringLiteral("PATH")));
    // Replaces the system's data folders, so the loader finds the linked completion and not one
    // installed by a package.
    environment.insert(QStringLiteral("XDG_DATA_DIRS"), folder.filePath(QStringLiteral("share")));
    // This folder does not exist. The loader looks in the user's completions first, and one of the
    // same name there would otherwise win.
    environment.insert(QStringLiteral("BASH_COMPLETION_USER_DIR"),
                       folder.filePath(QStringLiteral("no-user-completions")));
    environment.insert(QStringLiteral("HOME"), folder.path());
    QProcess shell;
    shell.setProcessEnvironment(environment);
    // The word after the script is its $0, so the line arrives as $1, in one piece with its
    // spaces.
    shell.start(QStringLiteral("bash"),
                {QStringLiteral("--norc"), QStringLiteral("--noprofile"), QStringLiteral("-c"),
                 QString::fromLatin1(completeScript), QStringLiteral("bash"), line});
    // The owner answers from this event loop while the shell asks it.
    QVERIFY(QTest::qWaitFor([&] { return shell.state() == QProcess::NotRunning; }, 30000));
    const QString error = QString::fromLocal8Bit(shell.readAllStandardError());
    QVERIFY2(shell.exitCode() == 0, qPrintable(error));
    QCOMPARE(QString::fromLocal8Bit(shell.readAllStandardOutput()).trimmed(), choices);
}

void CompletionTest::zshReadsItsFile()
{
    const QString zsh = QStandardPaths::findExecutable(QStringLiteral("zsh"));
    if (zsh.isEmpty())
        QSKIP("zsh is not installed");
    // Found on the function path under its #compdef name, and parsed by zsh.
    QProcess shell;
    // The -f keeps the user's startup files out, -u stops compinit asking about folder
    // permissions, and -d puts its dump in the test's folder. The zsh -n comes last, so its
    // verdict on the syntax is the exit code of the whole command.
    shell.start(
        zsh, {QStringLiteral("-f"), QStringLiteral("-c"),
              QStringLiteral("fpath=(%1 $fpath); autoload -Uz compinit; compinit -u -d "
                             "%2/zcompdump; print -r -- $_comps[tarvelle-monitorctl]; "
                             "zsh -n %1/_tarvelle-monitorctl")
                  .arg(QFileInfo(QStringLiteral(COMPLETION_ZSH)).absolutePath(), folder.path())});
    QVERIFY(shell.waitForFinished(30000));
    QCOMPARE(shell.exitCode(), 0);
    // compinit keeps the function for each command in _comps. If the file had not been picked up,
    // this line would be empty.
    QCOMPARE(QString::fromLocal8Bit(shell.readAllStandardOutput()).trimmed(),
             QStringLiteral("_tarvelle-monitorctl"));
}

QTEST_GUILESS_MAIN(CompletionTest)
#include "tst_completion.moc"
