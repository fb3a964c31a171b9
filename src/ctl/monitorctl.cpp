/*
 * Carries out one command against the program that feeds the board and turns the answer into
 * printed lines and an exit code. check() judges the invocation before there is a connection, and
 * the methods that send rely on it when they index and convert arguments. start() arms the timer
 * and connects, connected() sends the request and keeps its id in requestId, and the handlers of
 * the answers print and call end(), which emits finished() once. app exec takes a longer way: the
 * answer to its registration starts a child process, kicks go out while that runs, and its exit
 * status is reported before end().
 */
#include "ctl/monitorctl.h"

#include "control/appnotifysocket.h"
#include "control/apprequest.h"
#include "control/checkrequest.h"
#include "control/controlcharacters.h"
#include "control/controlclient.h"
#include "control/controlstatus.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

#include <cstdio>

namespace
{
// arguments is the exact number of words after the command. -1 marks the commands that check()
// counts in a branch of their own.
struct CommandShape {
    const char *name;
    int arguments;
};

// check() refuses a word that is not in this table. A new command needs an entry here and a branch
// in connected(); without the branch nothing is sent and the command waits until the timer ends
// it.
const CommandShape commands[] = {
    {"status", 0},       {"check", 0},       {"events", 0}, {"period", 1}, {"pulse", 2},
    {"set", 1},          {"release", 1},     {"test", 1},   {"pause", 0},  {"resume", 0},
    {"firmware", 0},     {"reload", 0},      {"app", -1},   {"checks", 0}, {"check-set", -1},
    {"check-remove", 1}, {"check-test", -1},
};

// check-set and check-test: the check's name, then its keys as KEY=VALUE.
bool checkKeysOf(const QStringList &arguments, QVariantMap *keys)
{
    for (const QString &pair : arguments.mid(1)) {
        // The first equals sign divides the pair, so "Path=/a=b" gives the key Path with the value
        // "/a=b".
        const int equals = pair.indexOf(QLatin1Char('='));
        // Refuses a word without an equals sign (-1) and one with an empty key (0).
        if (equals <= 0)
            return false;
        // A key given twice keeps its last value.
        keys->insert(pair.left(equals), pair.mid(equals + 1));
    }
    return true;
}

// app's subcommands: the least and the most arguments after the name of the
// subcommand (-1: any number more).
const struct {
    // The application's name counts as one of the arguments: register takes a name, a timeout and
    // perhaps an action, so 2 to 3.
    const char *name;
    int least;
    int most;
} appCommands[] = {
    {"kick", 1, 1},       {"register", 2, 3}, {"extend", 2, 2}, {"fail", 1, 2},
    {"unregister", 1, 1}, {"list", 0, 0},     {"exec", 2, -1},
};

void printOut(const QString &text)
{
    std::fputs((text + QLatin1Char('\n')).toLocal8Bit().constData(), stdout);
    // Into a pipe, stdout is buffered in blocks; without the flush, events --follow would hold
    // lines back until a block is full.
    std::fflush(stdout);
}

void printError(const QString &text)
{
    // Kept off stdout, where scripts and monitoring systems read the results.
    std::fputs((QStringLiteral("tarvelle-monitorctl: ") + text + QLatin1Char('\n'))
                   .toLocal8Bit()
                   .constData(),
               stderr);
}

// A whole number in decimal, or -1, which no range of the protocol holds.
int numberIn(const QString &text)
{
    bool ok = false;
    // "7x", an empty text and a number too large for int fail to convert, so they all give -1 and
    // are refused by the callers' range tests.
    const int number = text.toInt(&ok);
    return ok ? number : -1;
}

// The numbers are the exit codes of a monitoring plugin and also the index into the names in
// checkLine(), so neither may be reordered alone.
enum class CheckState { Ok = 0, Warning = 1, Critical = 2, Unknown = 3 };

// A state not listed here gives Unknown rather than OK, so a word this program does not know
// cannot pass for a healthy board.
CheckState checkStateOf(const QString &state)
{
    if (state == QLatin1String("answering"))
        return CheckState::Ok;
    if (state == QLatin1String("awaiting") || state == QLatin1String("not-answering") ||
        state == QLatin1String("withheld") || state == QLatin1String("paused"))
        return CheckState::Warning;
    if (state == QLatin1String("no-port") || state == QLatin1String("unavailable"))
        return CheckState::Critical;
    return CheckState::Unknown;
}

// The checks an owner lists in its status (none from an owner of an older
// version).
QJsonArray checksOf(const ControlStatus &status)
{
    return status.extra.value(QStringLiteral("checks")).toArray();
}

QString checkLine(CheckState state, const QString &text)
{
    static const char *const names[] = {"OK", "WARNING", "CRITICAL", "UNKNOWN"};
    // "|" starts the performance data; the text must not contain one.
    QString plain = text;
    // Applies to the whole text, including what came from the owner: "a|b" is shown as "a/b". The
    // one separator is added by checkResult() afterwards.
    plain.replace(QLatin1Char('|'), QLatin1Char('/'));
    return QStringLiteral("TARVELLE %1 - %2").arg(QLatin1String(names[int(state)]), plain);
}
} // namespace

// Stops at the first broken rule with its message in *error, and leaves *error alone when all is
// well. app, check-set and check-test return from their own branches; the rest are counted against
// the table and then have their values tested.
bool MonitorCtl::check(const Invocation &invocation, QString *error)
{
    const CommandShape *shape = nullptr;
    for (const CommandShape &candidate : commands) {
        if (invocation.command == QLatin1String(candidate.name))
            shape = &candidate;
    }
    if (invocation.command.isEmpty()) {
        *error = tr("no command given");
        return false;
    }
    if (!shape) {
        *error = tr("no command is called \"%1\"").arg(invocation.command);
        return false;
    }
    if (invocation.command == QLatin1String("app")) {
        const QString sub = invocation.arguments.value(0);
        // The words after the subcommand. For a bare "app" this is -1, but the empty subcommand
        // matches no entry, so the loop ends in the message that lists them.
        const int given = invocation.arguments.size() - 1;
        for (const auto &app : appCommands) {
            if (sub != QLatin1String(app.name))
                continue;
            // "app exec job" has 1 word where 2 are the least and is refused. "app exec job make
            // -j4" has 3, and a most of -1 sets no upper limit.
            if (given < app.least || (app.most >= 0 && given > app.most)) {
                *error = QStringLiteral("app %1: wrong number of arguments; see --help").arg(sub);
                return false;
            }
            const QString name = invocation.arguments.value(1);
            // list is about all applications and carries no name.
            if (sub != QLatin1String("list") &&
                !QRegularExpression(QStringLiteral("^[A-Za-z0-9._-]{1,48}$"))
                     .match(name)
                     .hasMatch()) {
                *error = QStringLiteral("an application's name is 1 to 48 of A-Z a-z 0-9 . _ -");
                return false;
            }
            // The count test has made sure of a third word, so at(2) is within the list. Text that
            // is no number gives -1 and falls below the range.
            if (sub == QLatin1String("register") &&
                (numberIn(invocation.arguments.at(2)) < AppRequest::minTimeoutS ||
                 numberIn(invocation.arguments.at(2)) > AppRequest::maxTimeoutS)) {
                *error = QStringLiteral("app register takes a timeout of %1 to %2 s")
                             .arg(AppRequest::minTimeoutS)
                             .arg(AppRequest::maxTimeoutS);
                return false;
            }
            // An action written after register's timeout goes before --action. sendApp() chooses
            // in the same way, so what is tested here is what is sent.
            const QString action = sub == QLatin1String("register")
                                       ? invocation.arguments.value(3, invocation.action)
                                       : invocation.action;
            // Tested for each subcommand; those that have no use for an action pass with the
            // option's default, report.
            if (action != QLatin1String("report") && action != QLatin1String("withhold")) {
                *error = QStringLiteral("an action is report or withhold");
                return false;
            }
            if (sub == QLatin1String("extend") &&
                (numberIn(invocation.arguments.at(2)) < 1 ||
                 numberIn(invocation.arguments.at(2)) > AppRequest::maxTimeoutS)) {
                *error = QStringLiteral("app extend takes 1 to %1 s").arg(AppRequest::maxTimeoutS);
                return false;
            }
            // The timeout of exec comes from the --timeout option through appTimeoutS, as every
            // word after the name belongs to the command to run.
            if (sub == QLatin1String("exec") &&
                (invocation.appTimeoutS < AppRequest::minTimeoutS ||
                 invocation.appTimeoutS > AppRequest::maxTimeoutS)) {
                *error = QStringLiteral("app exec takes a --timeout of %1 to %2 s")
                             .arg(AppRequest::minTimeoutS)
                             .arg(AppRequest::maxTimeoutS);
                return false;
            }
            return true;
        }
        *error = QStringLiteral("app takes kick, register, extend, fail, unregister, list or exec");
        return false;
    }
    if (invocation.command == QLatin1String("check-set") ||
        invocation.command == QLatin1String("check-test")) {
        // Filled only to test the pairs; sendCheck() reads them again for the request.
        QVariantMap keys;
        const bool set = invocation.command == QLatin1String("check-set");
        // check-set needs at least one pair to store, while check-test may stand with the name
        // alone.
        if (invocation.arguments.isEmpty() || (set && invocation.arguments.size() < 2) ||
            !checkKeysOf(invocation.arguments, &keys)) {
            *error =
                tr("%1 takes a check's name, then its keys as KEY=VALUE").arg(invocation.command);
            return false;
        }
        return true;
    }
    // "checks" may name the one check to show.
    const bool optionalName =
        invocation.command == QLatin1String("checks") && invocation.arguments.size() == 1;
    // The commands marked -1 have returned by now, so the comparison is with a real count. "checks
    // disk" passes although the table says 0.
    if (invocation.arguments.size() != shape->arguments && !optionalName) {
        *error = tr("%1 takes %2 argument(s)").arg(invocation.command).arg(shape->arguments);
        return false;
    }
    const QString command = invocation.command;
    const QStringList &args = invocation.arguments;
    const auto channel = [](const QString &text) {
        return ControlProtocol::isChannel(numberIn(text));
    };
    // Stays true for a command without a value to test, such as pause; expected is then unused.
    bool ok = true;
    QString expected;
    if (command == QLatin1String("period")) {
        ok = ControlProtocol::isPeriod(numberIn(args.at(0)));
        expected = tr("period takes %1 to %2 minutes")
                       .arg(ControlProtocol::minPeriodMinutes)
                       .arg(ControlProtocol::maxPeriodMinutes);
    } else if (command == QLatin1String("pulse")) {
        // Only the success of the conversion matters here; connected() converts the name again
        // when it sends the pulse.
        ControlProtocol::PulseWidth width;
        ok = channel(args.at(0)) && ControlProtocol::pulseWidthFromName(args.at(1), &width);
        expected = tr("pulse takes %1 or %2, then reset or power")
                       .arg(ControlProtocol::firstChannel)
                       .arg(ControlProtocol::lastChannel);
    } else if (command == QLatin1String("set") || command == QLatin1String("release")) {
        ok = channel(args.at(0));
        expected = tr("%1 takes channel %2 or %3")
                       .arg(command)
                       .arg(ControlProtocol::firstChannel)
                       .arg(ControlProtocol::lastChannel);
    } else if (command == QLatin1String("test")) {
        ok = ControlProtocol::isSelfTest(numberIn(args.at(0)));
        expected = tr("test takes %1 (reset) or %2 (power)")
                       .arg(ControlProtocol::firstSelfTest)
                       .arg(ControlProtocol::lastSelfTest);
    }
    if (!ok) {
        *error = expected;
        return false;
    }
    if (invocation.json && command != QLatin1String("status")) {
        *error = tr("--json is for status");
        return false;
    }
    if (invocation.follow && command != QLatin1String("events")) {
        *error = tr("--follow is for events");
        return false;
    }
    return true;
}

// Starts from the link state and lets a recent reset or a failing check raise OK to WARNING. A
// state that is already worse keeps its level and gets the text alone. The return value is the
// plugin's exit code, and *line is its one line of output.
int MonitorCtl::checkResult(const ControlStatus &status, const QDateTime &now, QString *line)
{
    CheckState state = checkStateOf(status.state);
    QString text = state == CheckState::Unknown
                       ? tr("unknown state \"%1\": %2").arg(status.state, status.text)
                       : status.text;
    // A reset or a reboot of ours is worth a look for a day, even if all
    // is well since: something failed enough to need it.
    const QString cause = status.extra.value(QStringLiteral("lastBootCause")).toString();
    // A missing or unreadable time gives an invalid date, which counts as not recent.
    const QDateTime causeAt = QDateTime::fromString(
        status.extra.value(QStringLiteral("lastBootCauseAt")).toString(), Qt::ISODateWithMs);
    // A reset 23 hours ago is 82800 s old, below 86400, and still shows; one 25 hours ago, 90000
    // s, does not.
    const bool recent = causeAt.isValid() && causeAt.secsTo(now) < 24 * 3600;
    if (recent &&
        (cause == QLatin1String("board_reset") || cause == QLatin1String("orderly_reboot"))) {
        if (state == CheckState::Ok)
            state = CheckState::Warning;
        text += cause == QLatin1String("board_reset")
                    ? tr("; the board reset this computer at %1")
                          .arg(causeAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")))
                    : tr("; Tarvelle Monitor rebooted this computer in order at %1")
                          .arg(causeAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    }
    // The failing checks by name: one that only reports is a warning of its
    // own while the board is fed.
    QStringList failing;
    const QJsonArray checks = checksOf(status);
    for (const QJsonValue &value : checks) {
        const QJsonObject check = value.toObject();
        if (check.value(QStringLiteral("verdict")).toString() != QLatin1String("fail"))
            continue;
        // Reads as the name, the kind in brackets, then what the check saw, as in "backup (file)
        // too old".
        failing << QStringLiteral("%1 (%2) %3")
                       .arg(check.value(QStringLiteral("name")).toString(),
                            check.value(QStringLiteral("kind")).toString(),
                            check.value(QStringLiteral("evidence")).toString());
    }
    if (!failing.isEmpty()) {
        text += tr("; failing: ") + failing.join(QStringLiteral(", "));
        if (state == CheckState::Ok)
            state = CheckState::Warning;
    }
    // Before a first answer there is no value: monitoring systems reject
    // "U" with a minimum, so the label is left out until there is one.
    QStringList perfdata;
    // The form is value;warn;crit;min with the thresholds left empty: an answer 42 seconds ago
    // gives last_answer=42s;;;0. qMax() keeps the value from falling below that minimum when the
    // clock was set back.
    if (status.lastAnswer.isValid())
        perfdata << QStringLiteral("last_answer=%1s;;;0")
                        .arg(qMax<qint64>(0, status.lastAnswer.secsTo(now)));
    // Minutes are given in seconds: a period of 3 within 1 to 9 minutes reads
    // period=180s;;;60;540.
    perfdata << QStringLiteral("period=%1s;;;%2;%3")
                    .arg(status.periodMinutes * 60)
                    .arg(ControlProtocol::minPeriodMinutes * 60)
                    .arg(ControlProtocol::maxPeriodMinutes * 60);
    *line = checkLine(state, text) + QStringLiteral(" | ") + perfdata.join(QLatin1Char(' '));
    return int(state);
}

// Wires each way a command can end: an answer, no owner, a broken connection or the timer. client
// and timer are children of this object and go with it.
MonitorCtl::MonitorCtl(const Invocation &request, QObject *parent)
    : QObject(parent), invocation(request), client(new ControlClient(this)), timer(new QTimer(this))
{
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, &MonitorCtl::timedOut);
    connect(client, &ControlClient::connected, this, &MonitorCtl::connected);
    connect(client, &ControlClient::noOwner, this, &MonitorCtl::noOwner);
    connect(client, &ControlClient::protocolError, this, &MonitorCtl::lost);
    // A connection closed by the owner is treated as a protocol error is: the command is lost,
    // unless a child of app exec is still running.
    connect(client, &ControlClient::disconnected, this,
            [this] { lost(tr("the owner closed the connection")); });
    connect(client, &ControlClient::answered, this, &MonitorCtl::answered);
    // Carries the message of a positive answer, which appAnswered() reads for the list of
    // applications and for the result of check-test.
    connect(client, &ControlClient::okReceived, this, &MonitorCtl::appAnswered);
    connect(client, &ControlClient::statusReceived, this, &MonitorCtl::statusReceived);
    connect(client, &ControlClient::eventsReceived, this, &MonitorCtl::eventsReceived);
    connect(client, &ControlClient::eventReceived, this, [this](const QString &line) {
        // Events that arrive one by one matter to --follow alone; plain events prints the batch it
        // asked for and ends.
        if (invocation.follow)
            printOut(ControlCharacters::replaced(line));
    });
    connect(client, &ControlClient::firmwareReceived, this, [this](const QString &version) {
        // Other commands pass over a firmware version that arrives while they wait for their own
        // answer.
        if (invocation.command != QLatin1String("firmware"))
            return;
        firmwareVersion = version;
        firmwareAnswered();
    });
}

void MonitorCtl::start()
{
    // Armed before connecting, so the wait covers the connection as well as the answer, and an
    // end() reached while connecting finds the timer running and stops it.
    timer->start(invocation.timeoutMs);
    client->connectToOwner(invocation.endpoints.isEmpty() ? ControlEndpoint::candidates()
                                                          : invocation.endpoints);
}

// Sends the request that belongs to the command. The arguments are indexed and converted without a
// test because check() has accepted them.
void MonitorCtl::connected()
{
    const QString command = invocation.command;
    const QStringList &args = invocation.arguments;
    if (command == QLatin1String("status") || command == QLatin1String("check") ||
        command == QLatin1String("checks"))
        requestId = client->requestStatus();
    else if (command == QLatin1String("events") && invocation.follow)
        requestId = client->subscribe(invocation.count);
    else if (command == QLatin1String("events"))
        requestId = client->requestEvents(invocation.count);
    else if (command == QLatin1String("period"))
        requestId = client->setPeriod(args.at(0).toInt());
    else if (command == QLatin1String("pulse")) {
        ControlProtocol::PulseWidth width = ControlProtocol::PulseWidth::Reset;
        // The result is not tested, as check() has already accepted the name.
        ControlProtocol::pulseWidthFromName(args.at(1), &width);
        requestId = client->pulse(args.at(0).toInt(), width);
    } else if (command == QLatin1String("set") || command == QLatin1String("release"))
        requestId = client->setChannel(args.at(0).toInt(), command == QLatin1String("set"));
    else if (command == QLatin1String("test"))
        requestId = client->selfTest(args.at(0).toInt());
    else if (command == QLatin1String("pause") || command == QLatin1String("resume"))
        requestId = client->pause(command == QLatin1String("pause"));
    else if (command == QLatin1String("firmware"))
        requestId = client->askFirmware();
    else if (command == QLatin1String("reload"))
        requestId = client->reload();
    else if (command == QLatin1String("app"))
        sendApp();
    else if (command.startsWith(QLatin1String("check-")))
        sendCheck();
}

void MonitorCtl::sendCheck()
{
    // The owner's protocol version is known only once connected, so this cannot be refused in
    // check().
    if (client->protocol() < ControlProtocol::checksVersion) {
        printError(tr("the %1 cannot change its checks (it speaks control protocol %2)")
                       .arg(ownerName())
                       .arg(client->protocol()));
        end(Failed);
        return;
    }
    CheckRequest request;
    const QString &command = invocation.command;
    // Three commands begin with "check-", so what is neither check-set nor check-remove is
    // check-test.
    request.kind = command == QLatin1String("check-set")      ? CheckRequest::Kind::Put
                   : command == QLatin1String("check-remove") ? CheckRequest::Kind::Remove
                                                              : CheckRequest::Kind::Test;
    request.name = invocation.arguments.at(0);
    // Cannot fail for pairs that check() has passed. For check-remove there is nothing after the
    // name, so the settings stay empty.
    checkKeysOf(invocation.arguments, &request.settings);
    requestId = client->send(request.toJson());
}

// Returns the request's id. Callers that wait for the answer keep it in requestId; kicks,
// extensions and triggers drop it, and answered() then passes over their replies.
int MonitorCtl::sendAppRequest(const QJsonObject &request)
{
    return client->send(request);
}

void MonitorCtl::sendApp()
{
    const QStringList &args = invocation.arguments;
    const QString sub = args.at(0);
    // Applications need protocol 2; an older owner gets a message here instead of a request.
    if (client->protocol() < 2) {
        printError(QStringLiteral("the %1 knows no applications (it speaks control protocol %2)")
                       .arg(ownerName())
                       .arg(client->protocol()));
        end(Failed);
        return;
    }
    const QString name = args.value(1);
    // "app kick job" becomes the request app-kick with the name job. list and exec replace the
    // whole object below: list has no name, and exec has no request of its own but begins with
    // app-register.
    QJsonObject request{{QStringLiteral("request"), QStringLiteral("app-") + sub},
                        {QStringLiteral("name"), name}};
    if (sub == QLatin1String("kick") && !invocation.note.isNull())
        request.insert(QStringLiteral("note"), invocation.note);
    else if (sub == QLatin1String("register")) {
        request.insert(QStringLiteral("timeout_s"), args.at(2).toInt());
        request.insert(QStringLiteral("action"), args.value(3, invocation.action));
    } else if (sub == QLatin1String("extend"))
        request.insert(QStringLiteral("seconds"), args.at(2).toInt());
    else if (sub == QLatin1String("fail"))
        request.insert(QStringLiteral("reason"), args.value(2));
    else if (sub == QLatin1String("list"))
        request = {{QStringLiteral("request"), QStringLiteral("app-list")}};
    else if (sub == QLatin1String("exec"))
        request = {{QStringLiteral("request"), QStringLiteral("app-register")},
                   {QStringLiteral("name"), name},
                   {QStringLiteral("timeout_s"), invocation.appTimeoutS},
                   {QStringLiteral("action"), invocation.action}};
    requestId = sendAppRequest(request);
    // Marks the answer as one with a list in it, so that answered() leaves it to appAnswered().
    if (sub == QLatin1String("list"))
        listId = requestId;
}

void MonitorCtl::appAnswered(int id, const QJsonObject &message)
{
    if (id == requestId && invocation.command == QLatin1String("check-test")) {
        const QString outcome = message.value(QStringLiteral("outcome")).toString();
        // The evidence comes from outside this program, so control characters are replaced before
        // they reach the terminal.
        printOut(ControlCharacters::replaced(
            tr("%1: %2 in %3 ms: %4")
                .arg(invocation.arguments.at(0), outcome)
                .arg(qint64(message.value(QStringLiteral("durationMs")).toDouble()))
                .arg(message.value(QStringLiteral("evidence")).toString())));
        // Just the outcome "pass" ends with 0, so a script can test a check by the exit code.
        end(outcome == QLatin1String("pass") ? Done : Failed);
        return;
    }
    if (id != listId)
        return;
    const QJsonArray apps = message.value(QStringLiteral("apps")).toArray();
    // After status an empty list prints nothing, since the status line is already out; app list
    // says so in words.
    if (apps.isEmpty() && invocation.command == QLatin1String("app"))
        printOut(QStringLiteral("No application is registered or declared"));
    for (const QJsonValue &value : apps) {
        const QJsonObject app = value.toObject();
        printOut(ControlCharacters::replaced(
            QStringLiteral("%1: %2 (timeout %3 s, %4, %5%6)")
                .arg(app.value(QStringLiteral("name")).toString(),
                     app.value(QStringLiteral("text")).toString())
                .arg(app.value(QStringLiteral("timeout")).toInt())
                .arg(app.value(QStringLiteral("action")).toString(),
                     app.value(QStringLiteral("user")).toString().isEmpty()
                         ? QStringLiteral("any user")
                         : app.value(QStringLiteral("user")).toString(),
                     app.value(QStringLiteral("declared")).toBool() ? QStringLiteral(", declared")
                                                                    : QString())));
    }
    end(Done);
}

// Runs once the owner has accepted the registration. The order matters: the notification socket
// and the environment have to be ready before the child starts, because the child takes its copy
// of the environment then.
void MonitorCtl::startCommand()
{
    // The owner answers within the wait; the command may run for hours.
    timer->stop();
    // The arguments are exec, the name, then the command: "exec job make -j4" leaves make and -j4.
    const QStringList command = invocation.arguments.mid(2);
    child = new QProcess(this);
    // The child writes to this program's own stdout and stderr and reads its stdin, so it behaves
    // as if run directly.
    child->setProcessChannelMode(QProcess::ForwardedChannels);
    child->setInputChannelMode(QProcess::ForwardedInputChannel);
    connect(child, &QProcess::errorOccurred, this, [this, command](QProcess::ProcessError error) {
        // Other errors, a crash among them, are left to finished(). For a program that did not
        // start QProcess emits no finished(), so this handler has to end the command.
        if (error != QProcess::FailedToStart)
            return;
        printError(QStringLiteral("cannot run %1: %2").arg(command.first(), child->errorString()));
        // 127 is what a shell returns for a command it cannot find.
        commandFinished(127, false);
    });
    connect(child, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            [this](int code, QProcess::ExitStatus status) {
                commandFinished(code, status == QProcess::CrashExit);
            });
    // A kick well within the timeout, and more often than the endpoint's
    // idle bound.
    kicker = new QTimer(this);
    // A third of the timeout, held between 1 and 20 seconds: 30 s gives a kick every 10 s, 60 s
    // gives 20 s, and 2 s would give 666 ms and is raised to 1 s.
    kicker->setInterval(qBound(1000, invocation.appTimeoutS * 1000 / 3, 20000));
    connect(kicker, &QTimer::timeout, this, &MonitorCtl::sendKick);
    kicker->start();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    listenForNotifications(&environment);
    child->setProcessEnvironment(environment);
    // Started directly and not through a shell, so wildcards and pipes in the arguments are not
    // interpreted.
    child->start(command.first(), command.mid(1));
}

// WATCHDOG_PID is left out: with it, sd_watchdog_enabled() answers no to
// every process but that one, and the command's children may kick here.
void MonitorCtl::listenForNotifications(QProcessEnvironment *environment)
{
    // If this program itself runs under systemd, these name that service's socket and watchdog.
    // They are removed first, so the command does not inherit them even when the socket below
    // cannot be opened.
    environment->remove(QStringLiteral("NOTIFY_SOCKET"));
    environment->remove(QStringLiteral("WATCHDOG_USEC"));
    environment->remove(QStringLiteral("WATCHDOG_PID"));
    notifySocket = new AppNotifySocket(this);
    QString error;
    // The socket is an extra: without it the command still runs and is kept alive by the regular
    // kicks.
    if (!notifySocket->open(&error)) {
        delete notifySocket;
        notifySocket = nullptr;
        return;
    }
    environment->insert(QStringLiteral("NOTIFY_SOCKET"), notifySocket->path());
    // In microseconds: 60 s gives 60000000. Computed in 64 bits, as an int would overflow beyond
    // 2147 s.
    environment->insert(QStringLiteral("WATCHDOG_USEC"),
                        QString::number(qint64(invocation.appTimeoutS) * 1000000));
    // Thins out the command's own kicks. The first goes out at once and starts these 250 ms; those
    // that follow within them set a flag and leave as one when the timer ends. A burst of 100
    // within that time makes two requests.
    notifyFlush = new QTimer(this);
    notifyFlush->setSingleShot(true);
    notifyFlush->setInterval(250);
    connect(notifyFlush, &QTimer::timeout, this, [this] {
        if (notifyKickPending)
            sendKick();
    });
    const QString name = invocation.arguments.at(1);
    connect(notifySocket, &AppNotifySocket::kicked, this, [this](const QString &status) {
        // A kick without a status text keeps the last note, so the owner goes on showing it.
        if (!status.isNull())
            commandNote = status;
        notifyKickPending = true;
        if (!notifyFlush->isActive())
            sendKick();
    });
    connect(notifySocket, &AppNotifySocket::triggered, this, [this, name](const QString &status) {
        // Sent at once and not through the 250 ms timer. The prefix before the status is 18
        // characters long, so cutting the status to 20 below the limit keeps the whole reason
        // within it.
        sendAppRequest({{QStringLiteral("request"), QStringLiteral("app-fail")},
                        {QStringLiteral("name"), name},
                        {QStringLiteral("reason"),
                         status.isEmpty() ? QStringLiteral("WATCHDOG=trigger")
                                          : QStringLiteral("WATCHDOG=trigger: %1")
                                                .arg(status.left(AppRequest::maxTextChars - 20))}});
    });
    connect(notifySocket, &AppNotifySocket::extended, this, [this, name](qint64 microseconds) {
        // Rounded up, so the command does not get less than it asked for: 1500000 microseconds
        // become 2 s. The bounds turn 0 into 1 s and hold a large value to the maximum.
        const qint64 seconds =
            qBound<qint64>(1, (microseconds + 999999) / 1000000, AppRequest::maxTimeoutS);
        sendAppRequest({{QStringLiteral("request"), QStringLiteral("app-extend")},
                        {QStringLiteral("name"), name},
                        {QStringLiteral("seconds"), int(seconds)}});
    });
    connect(notifySocket, &AppNotifySocket::refused, this,
            [](const QString &why) { printError(QStringLiteral("NOTIFY_SOCKET: %1").arg(why)); });
}

// Used by the regular timer and by the command's own notifications. Either way it carries the
// newest note, so a waiting notification is settled with it and the flag can be cleared.
void MonitorCtl::sendKick()
{
    notifyKickPending = false;
    // Null when no notification socket could be opened. Starting it again puts the next 250 ms
    // after this kick.
    if (notifyFlush)
        notifyFlush->start();
    QJsonObject kick{{QStringLiteral("request"), QStringLiteral("app-kick")},
                     {QStringLiteral("name"), invocation.arguments.at(1)},
                     {QStringLiteral("note"), commandNote.isEmpty()
                                                  ? QStringLiteral("running")
                                                  : commandNote.left(AppRequest::maxTextChars)}};
    sendAppRequest(kick);
}

void MonitorCtl::commandFinished(int exitCode, bool crashed)
{
    // exitStatus is negative until the command has ended, so a second report of the same end is
    // passed over.
    if (exitStatus >= 0)
        return;
    // A kick after this point would tell the owner that a command which has ended is still alive.
    kicker->stop();
    const QString name = invocation.arguments.at(1);
    const QString program = invocation.arguments.at(2);
    // A shell passes a signal's death on as 128 and the signal's number.
    exitStatus = crashed ? 128 + (exitCode > 0 ? exitCode : 9) : exitCode;
    // With the owner gone there is nobody to tell, and the command's own status is returned at
    // once.
    if (!client->isConnected()) {
        end(exitStatus);
        return;
    }
    // startCommand() stopped the timer for the run; it guards the wait for the last answer again.
    timer->start(invocation.timeoutMs);
    if (exitStatus == 0) {
        printOut(QStringLiteral("app exec %1: %2 exited with status 0").arg(name, program));
        // A normal end takes the name off the owner's list, so no deadline is left to be missed.
        // The new requestId makes answered() recognise this reply as the last.
        requestId = sendAppRequest({{QStringLiteral("request"), QStringLiteral("app-unregister")},
                                    {QStringLiteral("name"), name}});
        return;
    }
    const QString reason =
        crashed ? QStringLiteral("%1 was killed").arg(program)
                : QStringLiteral("%1 exited with status %2").arg(program).arg(exitStatus);
    printOut(QStringLiteral("app exec %1: %2").arg(name, reason));
    // A failed command is reported with its reason, where a normal end is unregistered.
    requestId = sendAppRequest({{QStringLiteral("request"), QStringLiteral("app-fail")},
                                {QStringLiteral("name"), name},
                                {QStringLiteral("reason"), reason}});
}

void MonitorCtl::answered(int id, bool ok, const QString &code, const QString &message)
{
    // Replies to kicks and other side requests have different ids and end here.
    if (id != requestId)
        return;
    if (invocation.command == QLatin1String("app") &&
        invocation.arguments.at(0) == QLatin1String("exec")) {
        if (!ok)
            printError(message.isEmpty() ? code : message);
        // app exec comes through here twice. With a status already known this is the answer to the
        // last report, and the command's status becomes the exit code, whatever the owner said.
        // Before that it is the answer to the registration, which starts the child or ends the
        // command.
        if (exitStatus >= 0) {
            if (id == requestId)
                end(exitStatus);
        } else if (!child && ok)
            startCommand();
        else if (!child)
            end(Failed);
        return;
    }
    if (!ok) {
        printError(message.isEmpty() ? code : message);
        end(Failed);
        return;
    }
    // appAnswered() prints the list and ends the command; ending here could cut it off.
    if (id == listId)
        return;
    if (invocation.command == QLatin1String("events")) {
        // Following: the lines come next, then every new one.
        timer->stop();
        return;
    }
    if (invocation.command == QLatin1String("firmware")) {
        // The owner has taken the question; the timer stays armed for the board's answer, and
        // timedOut() words its message by this flag.
        waitingForFirmware = true;
        firmwareAnswered();
        return;
    }
    // Repeats the command as it was given, so "set 3" is confirmed with its channel.
    QString what = invocation.command;
    if (!invocation.arguments.isEmpty())
        what += QLatin1Char(' ') + invocation.arguments.join(QLatin1Char(' '));
    printOut(tr("%1: done by the %2").arg(what, ownerName()));
    end(Done);
}

// Called from both sides: whichever of the two comes first returns at the test, and the second
// prints.
void MonitorCtl::firmwareAnswered()
{
    // The owner's "ok" and the board's answer may come in either order.
    if (!waitingForFirmware || firmwareVersion.isNull())
        return;
    printOut(tr("Firmware %1").arg(firmwareVersion));
    end(Done);
}

// status, check and checks all send the same request and differ only in what they make of the
// answer.
void MonitorCtl::statusReceived(const ControlStatus &status)
{
    if (invocation.command == QLatin1String("check")) {
        QString line;
        const int code = checkResult(status, QDateTime::currentDateTime(), &line);
        printOut(line);
        // The state's number is passed on as the exit code, so WARNING ends with 1 although the
        // request itself went well.
        end(code);
    } else if (invocation.command == QLatin1String("status")) {
        if (invocation.json) {
            printOut(
                QString::fromUtf8(QJsonDocument(status.toJson()).toJson(QJsonDocument::Compact)));
        } else {
            printOut(tr("%1 (period %2 min, fed by the %3)")
                         .arg(status.text)
                         .arg(status.periodMinutes)
                         .arg(ownerName()));
            if (status.extra.contains(QStringLiteral("apps")) && client->protocol() >= 2) {
                // The applications' own words come with the list.
                listId = sendAppRequest({{QStringLiteral("request"), QStringLiteral("app-list")}});
                // Leaves the connection open; appAnswered() ends the command when the list
                // arrives.
                return;
            }
        }
        end(Done);
    } else if (invocation.command == QLatin1String("checks")) {
        printChecks(status);
    }
}

// One line per check: its name, kind, action, verdict and since when, and
// what it saw last.
void MonitorCtl::printChecks(const ControlStatus &status)
{
    // A copy, so that it can be replaced below by the one check asked for.
    QJsonArray checks = checksOf(status);
    const QString wanted = invocation.arguments.value(0);
    if (!wanted.isEmpty()) {
        QJsonArray named;
        for (const QJsonValue &value : qAsConst(checks)) {
            if (value.toObject().value(QStringLiteral("name")).toString() == wanted)
                named.append(value);
        }
        // Asking for a check that is not there fails, while an owner with no checks at all, asked
        // without a name, ends as done.
        if (named.isEmpty()) {
            printError(tr("no check is called \"%1\"").arg(wanted));
            end(Failed);
            return;
        }
        checks = named;
    }
    if (checks.isEmpty()) {
        // The key tells the two cases apart: present but empty means none are configured, absent
        // means that the owner does not report checks.
        printOut(status.extra.contains(QStringLiteral("checks"))
                     ? tr("No checks configured")
                     : tr("This owner lists no checks (an older version)"));
        end(Done);
        return;
    }
    for (const QJsonValue &value : checks) {
        const QJsonObject check = value.toObject();
        const QDateTime since = QDateTime::fromString(
            check.value(QStringLiteral("since")).toString(), Qt::ISODateWithMs);
        // Left out when the time is missing or unreadable. Otherwise it is shown in local time and
        // brings its own leading space.
        const QString sinceText =
            since.isValid()
                ? QStringLiteral(" since ") +
                      since.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                : QString();
        printOut(ControlCharacters::replaced(
            QStringLiteral("%1 %2 %3: %4%5: %6")
                .arg(check.value(QStringLiteral("name")).toString(),
                     check.value(QStringLiteral("kind")).toString(),
                     check.value(QStringLiteral("action")).toString(),
                     check.value(QStringLiteral("verdict")).toString(), sinceText,
                     check.value(QStringLiteral("evidence")).toString())));
    }
    end(Done);
}

void MonitorCtl::eventsReceived(int id, const QStringList &lines)
{
    // Batches meant for another request are passed over, as are those that reach a command other
    // than events.
    if (invocation.command != QLatin1String("events") || (id != requestId && id != -1))
        return;
    // An owner of an older version sends its journal's lines as it read
    // them: a NUL would cut a line short, an escape sequence rewrite the
    // terminal of whoever reads them.
    for (const QString &line : lines)
        printOut(ControlCharacters::replaced(line));
    // With --follow the connection stays open, and new events arrive through eventReceived.
    if (!invocation.follow)
        end(Done);
}

void MonitorCtl::noOwner(const QString &reason)
{
    // A monitoring system reads the plugin's line from stdout, so check reports even this there
    // and in the usual form; other commands use stderr.
    if (invocation.command == QLatin1String("check"))
        printOut(
            checkLine(CheckState::Unknown, tr("no Tarvelle Monitor answers (%1)").arg(reason)));
    else
        printError(tr("no Tarvelle Monitor answers: %1").arg(reason));
    end(NoOwner);
}

void MonitorCtl::lost(const QString &reason)
{
    // While the child runs, losing the owner does not end the command. commandFinished() later
    // finds no connection and ends with the child's status.
    if (child && exitStatus < 0) {
        // The command goes on, unwatched: its status is still passed on.
        printError(reason);
        kicker->stop();
        return;
    }
    // UNKNOWN rather than CRITICAL: a lost connection says nothing about the board.
    if (invocation.command == QLatin1String("check"))
        printOut(checkLine(CheckState::Unknown, reason));
    else
        printError(reason);
    end(NoOwner);
}

void MonitorCtl::timedOut()
{
    // The flag shows who is silent: once the owner has answered the question for the firmware, it
    // is the board.
    const QString what = waitingForFirmware
                             ? tr("the board did not tell its firmware version within %1 s")
                             : tr("no answer within %1 s");
    // Shown in seconds, with a fraction where there is one: 1500 ms reads 1.5 s.
    lost(what.arg(invocation.timeoutMs / 1000.0));
}

// Each way out of a command leads here.
void MonitorCtl::end(int code)
{
    // A late answer or the timer may arrive after the command has ended; finished() must not go
    // out twice, as it carries the exit code.
    if (ended)
        return;
    // Set before disconnecting, so that an end() called while the connection closes returns at
    // once.
    ended = true;
    timer->stop();
    client->disconnectFromOwner();
    emit finished(code);
}

// The feeder's name comes first, then the program's own, and a plain word when the owner gave
// neither, so the messages still read as sentences.
QString MonitorCtl::ownerName() const
{
    if (!client->feeder().isEmpty())
        return client->feeder();
    return client->program().isEmpty() ? tr("owner") : client->program();
}
