#include "core/journal/eventjournal.h"

#include "control/controlcharacters.h"
#include "control/controlprotocol.h"
#include "core/board/boardrequest.h"
#include "core/state/linkstate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtDebug>

#include <algorithm>
#include <cerrno>
#include <map>

namespace
{
const QString fileName = QStringLiteral("events.log");
// What precedes the record on every line written since lines carry one. No
// record's own text contains it: JSON escapes the quotes within its strings.
const QString recordMark = QStringLiteral(" {\"kind\":");
const QString kindKey = QStringLiteral("kind");
const QString startedKind = QStringLiteral("started");
const QString stoppedKind = QStringLiteral("stopped");
const QString linkKind = QStringLiteral("link");
const QString menuKind = QStringLiteral("menu");
// A channel's change in a record: what was done to which channel, and a
// pulse's width.
const QString actionKey = QStringLiteral("action");
const QString channelKey = QStringLiteral("channel");
const QString widthKey = QStringLiteral("width_ms");
const QString commandKey = QStringLiteral("command");
const QString setAction = QStringLiteral("set");
const QString releaseAction = QStringLiteral("release");
const QString pulseAction = QStringLiteral("pulse");

// Lines written before they carried a record: recognised by their untranslated
// openings only.
const QString oldStartedWord = QStringLiteral("Started ");
const QString oldStoppedLine = QStringLiteral("Stopped in order");
const QString oldMenuWord = QStringLiteral("Menu: ");

// The message of a journal line: everything after the timestamp.
QString messageOf(const QString &line)
{
    const int space = line.indexOf(QLatin1Char(' '));
    return space < 0 ? QString() : line.mid(space + 1);
}

QDateTime timeOf(const QString &line)
{
    return QDateTime::fromString(line.section(QLatin1Char(' '), 0, 0), Qt::ISODate);
}

// The record a line carries after its text, or, for a line written before
// lines carried one, the same record rebuilt from its fixed openings.
QJsonObject recordOf(const QString &line)
{
    const QString message = messageOf(line);
    const int mark = message.lastIndexOf(recordMark);
    if (mark >= 0) {
        const QJsonDocument document = QJsonDocument::fromJson(message.mid(mark + 1).toUtf8());
        if (document.isObject() && document.object().value(kindKey).isString())
            return document.object();
    }
    if (message.startsWith(oldStartedWord))
        return QJsonObject{{kindKey, startedKind}};
    if (message == oldStoppedLine)
        return QJsonObject{{kindKey, stoppedKind}};
    if (message.startsWith(oldMenuWord))
        return QJsonObject{{kindKey, menuKind}, {commandKey, message.mid(oldMenuWord.size())}};
    // "Link <key>: <summary>", the summary's particulars after its first ": ".
    static const QRegularExpression oldLink(QStringLiteral("^Link ([a-z-]+): (.*)$"));
    const QRegularExpressionMatch match = oldLink.match(message);
    if (match.hasMatch()) {
        const QString summary = match.captured(2);
        const int colon = summary.indexOf(QStringLiteral(": "));
        return QJsonObject{
            {kindKey, linkKind},
            {QStringLiteral("state"), match.captured(1)},
            {QStringLiteral("detail"), colon < 0 ? QString() : summary.mid(colon + 2)}};
    }
    return QJsonObject();
}

// The channel fields of a request as the journal keeps them; none for a
// request that sets or releases no channel.
QJsonObject channelFields(const BoardRequest &request)
{
    switch (request.kind()) {
    case BoardRequest::Kind::Set:
        return {{actionKey, setAction}, {channelKey, request.channel()}};
    case BoardRequest::Kind::Release:
        return {{actionKey, releaseAction}, {channelKey, request.channel()}};
    default:
        return QJsonObject();
    }
}

// What a record did to a channel. Menu records written before they carried
// the fields are read from their command, which starts with the request's
// bytes ("~S4 (channel 4 pulse of 5000 ms)"); a set that does not say it
// began a pulse counts as the user's own.
QJsonObject channelChangeOf(const QJsonObject &record)
{
    if (record.value(actionKey).isString() && record.value(channelKey).isDouble())
        return record;
    if (record.value(kindKey).toString() != menuKind)
        return QJsonObject();
    const QString command = record.value(commandKey).toString();
    const BoardRequest request =
        BoardRequest::fromBytes(command.section(QLatin1Char(' '), 0, 0).toLatin1());
    QJsonObject change = channelFields(request);
    static const QRegularExpression pulse(QStringLiteral("pulse of (\\d+) ms"));
    const QRegularExpressionMatch match = pulse.match(command);
    if (request.kind() == BoardRequest::Kind::Set && match.hasMatch()) {
        change.insert(actionKey, pulseAction);
        change.insert(widthKey, match.captured(1).toInt());
    }
    return change;
}

// The menu entry a pulse of this width comes from.
QString pulseName(int widthMs)
{
    ControlProtocol::PulseWidth width;
    if (!ControlProtocol::pulseWidthFromMs(widthMs, &width))
        return QString();
    return width == ControlProtocol::PulseWidth::Power ? EventJournal::tr("Power")
                                                       : EventJournal::tr("Reset");
}

// What the run was doing, from its last link record.
QString pastActivity(const QJsonObject &link)
{
    LinkState::Kind kind;
    if (!LinkState::kindFromKey(link.value(QStringLiteral("state")).toString(), &kind))
        return QString();
    const QString detail = link.value(QStringLiteral("detail")).toString();
    const QString inBrackets = detail.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(detail);
    switch (kind) {
    case LinkState::Kind::Answering:
        return EventJournal::tr("the board was being fed normally");
    case LinkState::Kind::HeartbeatsWithheld:
        return EventJournal::tr("heartbeats were being withheld") + inBrackets;
    case LinkState::Kind::NotAnswering:
        return EventJournal::tr("the board was not answering");
    case LinkState::Kind::PortUnavailable:
        return EventJournal::tr("the port was unavailable") + inBrackets;
    case LinkState::Kind::TimerPaused:
        return EventJournal::tr("the board timer was paused") + inBrackets;
    case LinkState::Kind::AwaitingAnswer:
        return EventJournal::tr("the board had not answered yet");
    case LinkState::Kind::NoPort:
        return EventJournal::tr("no port was chosen");
    }
    return QString();
}
} // namespace

EventJournal::EventJournal(const QString &folder, QObject *parent)
    : QObject(parent), folder(folder), clock([] { return QDateTime::currentDateTime(); })
{
}

QString EventJournal::filePath() const
{
    return QDir(folder).filePath(fileName);
}

QString EventJournal::olderFilePath() const
{
    return filePath() + QStringLiteral(".1");
}

void EventJournal::setClock(Clock replacement)
{
    clock = std::move(replacement);
}

void EventJournal::setMaxBytes(qint64 bytes)
{
    maxBytes = bytes;
}

QString EventJournal::timestamp(const QDateTime &at)
{
    // Written by hand: Qt writes "Z" for a zero offset, and local times
    // without one.
    const int offset = at.offsetFromUtc();
    const int minutes = qAbs(offset) / 60;
    return at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
           QLatin1Char(offset < 0 ? '-' : '+') +
           QStringLiteral("%1:%2")
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QJsonObject EventJournal::record(const QString &line)
{
    return recordOf(line);
}

QDateTime EventJournal::timeOf(const QString &line)
{
    return ::timeOf(line);
}

QString EventJournal::humanText(const QString &line)
{
    const int mark = line.lastIndexOf(recordMark);
    if (mark < 0)
        return line;
    const QJsonDocument document = QJsonDocument::fromJson(line.mid(mark + 1).toUtf8());
    if (!document.isObject() || !document.object().value(kindKey).isString())
        return line;
    return line.left(mark);
}

bool EventJournal::rotateIfFull(qint64 incomingBytes, QString *error)
{
    const QFileInfo current(filePath());
    if (!current.exists() || current.size() == 0 || current.size() + incomingBytes <= maxBytes)
        return true;
    QFile::remove(olderFilePath());
    if (!QFile::rename(filePath(), olderFilePath())) {
        *error = tr("cannot move %1 aside; no more is written until it can be").arg(filePath());
        return false;
    }
    return true;
}

// A line the previous run left half-written (a crash, a full disk before
// lines were written whole) is cut off, so that the next line starts a line
// of its own. Returns the size the file has now.
static qint64 repairTornTail(QFile &file)
{
    const qint64 size = file.size();
    if (size == 0 || !file.seek(size - 1) || file.read(1) == "\n")
        return size;
    file.seek(0);
    const qint64 whole = file.readAll().lastIndexOf('\n') + 1;
    return file.resize(whole) ? whole : size;
}

bool EventJournal::write(const QByteArray &line, QString *error)
{
    if (!QDir().mkpath(folder)) {
        *error = tr("cannot make the folder %1").arg(folder);
        return false;
    }
    // Past the bound the file must not grow: nothing is written until the
    // old file can move aside.
    if (!rotateIfFull(line.size(), error))
        return false;
    // Unbuffered, so that the write below is the system's own and its
    // failure the system's reason; no text mode, so that sizes are bytes.
    QFile file(filePath());
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered)) {
        *error = QStringLiteral("%1: %2").arg(filePath(), file.errorString());
        return false;
    }
    const qint64 before = repairTornTail(file);
    errno = 0;
    const qint64 written = file.write(line);
    if (written != line.size()) {
        // QFile reports a short write without a reason; errno still has it.
        const int code = errno;
        const QString reason = code != 0 ? qt_error_string(code) : file.errorString();
        // Whole or not at all: a torn line would glue itself to the next.
        file.resize(before);
        *error = QStringLiteral("%1: %2").arg(filePath(), reason);
        return false;
    }
    return true;
}

void EventJournal::reportFailure(const QString &reason)
{
    if (failing)
        return;
    failing = true;
    qWarning().noquote() << tr("The event journal cannot be written: %1").arg(reason);
    emit writeFailed(reason);
}

bool EventJournal::append(const QString &text)
{
    return append(text, QStringLiteral("note"));
}

bool EventJournal::append(const QString &text, const QString &kind, QJsonObject fields)
{
    // Text from clients, port names and the system's reasons: a NUL or a
    // line break in it would end the line for every reader.
    const QString flat = ControlCharacters::replaced(text);
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        if (it.value().isString())
            it.value() = ControlCharacters::replaced(it.value().toString());
    }
    // "kind" first, so that the record starts with the mark readers look
    // for; compact JSON escapes line breaks, so the line stays one line.
    QByteArray record = QJsonDocument(QJsonObject{{kindKey, kind}}).toJson(QJsonDocument::Compact);
    fields.remove(kindKey);
    if (!fields.isEmpty()) {
        const QByteArray rest = QJsonDocument(fields).toJson(QJsonDocument::Compact);
        record.chop(1);
        record += ',' + rest.mid(1);
    }
    const QByteArray line =
        (timestamp(clock()) + QLatin1Char(' ') + flat).toUtf8() + ' ' + record + '\n';
    QString error;
    if (!write(line, &error)) {
        reportFailure(error);
        return false;
    }
    failing = false;
    emit appended(flat, QString::fromUtf8(line.constData(), line.size() - 1));
    return true;
}

void EventJournal::started(const QString &version, const QString &port)
{
    const QString where = port.isEmpty() ? tr("no port chosen") : tr("port %1").arg(port);
    append(tr("Started Tarvelle Monitor %1, %2").arg(version, where), startedKind,
           {{QStringLiteral("version"), version}, {QStringLiteral("port"), port}});
}

void EventJournal::stoppedInOrder()
{
    append(tr("Stopped in order"), stoppedKind);
}

void EventJournal::linkStateChanged(const LinkState &state)
{
    // The particulars are what the summary says after its first ": " (the
    // reason, the holder); kept as a field so that readers never parse prose.
    const QString summary = state.summary();
    const int colon = summary.indexOf(QStringLiteral(": "));
    const QString key = LinkState::keyOf(state.kind());
    append(QStringLiteral("Link ") + key + QStringLiteral(": ") + summary, linkKind,
           {{QStringLiteral("state"), key},
            {QStringLiteral("port"), state.port()},
            {QStringLiteral("detail"), colon < 0 ? QString() : summary.mid(colon + 2)}});
}

// The text says who in words, the record as fields: "Menu: ...", "Command
// from /usr/bin/tarvelle-monitorctl (uid 1000 (alice), pid 4321): ...".
void EventJournal::command(const QString &command, const Origin &origin, QJsonObject fields)
{
    fields.insert(commandKey, command);
    QString text;
    switch (origin.kind) {
    case Origin::Kind::Menu:
        fields.insert(QStringLiteral("origin"), QStringLiteral("menu"));
        text = tr("Menu: %1").arg(command);
        break;
    case Origin::Kind::Client: {
        fields.insert(QStringLiteral("origin"), QStringLiteral("client"));
        fields.insert(QStringLiteral("client"), origin.program);
        if (!origin.user.isEmpty())
            fields.insert(QStringLiteral("user"), origin.user);
        const QString who = origin.program.isEmpty()
                                ? origin.peer
                                : QStringLiteral("%1 (%2)").arg(origin.program, origin.peer);
        text = tr("Command from %1: %2").arg(who, command);
        break;
    }
    }
    append(text, menuKind, fields);
}

void EventJournal::menuCommand(const BoardRequest &request, const Origin &origin)
{
    command(request.description(), origin, channelFields(request));
}

void EventJournal::pulseStarted(const BoardRequest &set, int widthMs, const Origin &origin)
{
    // The request's bytes first, as in every menu line.
    const QString text = tr("%1 (channel %2 pulse of %3 ms)")
                             .arg(QString::fromLatin1(set.bytes()))
                             .arg(set.channel())
                             .arg(widthMs);
    command(text, origin,
            {{actionKey, pulseAction}, {channelKey, set.channel()}, {widthKey, widthMs}});
}

QString EventJournal::leftSetPulseReleased(const LeftSetPulse &pulse)
{
    const QString name = pulseName(pulse.widthMs);
    const QString sentence =
        name.isEmpty()
            ? tr("Channel %1 was left set by the previous run's end during a pulse of %2 ms; "
                 "released")
                  .arg(pulse.channel)
                  .arg(pulse.widthMs)
            : tr("Channel %1 was left set by the previous run's end during a %2 pulse; released")
                  .arg(pulse.channel)
                  .arg(name);
    append(sentence, QStringLiteral("left-set-released"),
           {{QStringLiteral("origin"), QStringLiteral("monitor")},
            {actionKey, releaseAction},
            {channelKey, pulse.channel},
            {widthKey, pulse.widthMs},
            {commandKey, BoardRequest::release(pulse.channel).description()}});
    return sentence;
}

void EventJournal::periodChanged(int minutes)
{
    append(tr("Period set to %1 min").arg(minutes), QStringLiteral("period"),
           {{QStringLiteral("minutes"), minutes}});
}

void EventJournal::pingModeChanged(bool on, const QString &targets)
{
    append(on ? tr("Ping mode on, targets %1").arg(targets) : tr("Ping mode off"),
           QStringLiteral("ping-mode"),
           {{QStringLiteral("on"), on}, {QStringLiteral("targets"), on ? targets : QString()}});
}

void EventJournal::lastHeartbeatWritten(const QDateTime &at)
{
    append(tr("Last heartbeat written at %1").arg(timestamp(at)), QStringLiteral("last-heartbeat"),
           {{QStringLiteral("at"), timestamp(at)}});
}

QStringList EventJournal::readLines(const QString &path) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QStringList();
    QByteArray text = file.readAll();
    // A last line without its end was torn while being written: it is not
    // an event.
    text.truncate(text.lastIndexOf('\n') + 1);
    // By its size: a NUL an older run wrote must not end the file there, or
    // a pulse journaled after it would never be released.
    QStringList lines = QString::fromUtf8(text.constData(), text.size())
                            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString &line : lines)
        line = ControlCharacters::replaced(line);
    return lines;
}

QStringList EventJournal::lastLines(int n) const
{
    if (n <= 0)
        return QStringList();
    QStringList lines = readLines(filePath());
    if (lines.size() < n)
        lines = readLines(olderFilePath()) + lines;
    return lines.mid(qMax(0, lines.size() - n));
}

QVector<EventJournal::LeftSetPulse> EventJournal::pulsesLeftSet() const
{
    std::map<int, LeftSetPulse> left; // by channel: the last change counts
    const QStringList lines = readLines(olderFilePath()) + readLines(filePath());
    for (const QString &line : lines) {
        // Every channel change names its request's bytes; most lines need
        // no parsing.
        if (!line.contains(QLatin1String("~S")) && !line.contains(QLatin1String("~R")))
            continue;
        const QJsonObject change = channelChangeOf(recordOf(line));
        const QString action = change.value(actionKey).toString();
        const int channel = change.value(channelKey).toInt();
        if (action == pulseAction)
            left[channel] = LeftSetPulse{channel, change.value(widthKey).toInt()};
        else if (action == setAction || action == releaseAction)
            left.erase(channel);
    }
    QVector<LeftSetPulse> pulses;
    for (const auto &entry : left)
        pulses << entry.second;
    return pulses;
}

QString EventJournal::previousRunEnding() const
{
    QStringList lines = readLines(filePath());
    auto isStart = [](const QString &line) {
        return recordOf(line).value(kindKey).toString() == startedKind;
    };
    // The run may have begun before the last rotation.
    if (std::none_of(lines.cbegin(), lines.cend(), isStart))
        lines = readLines(olderFilePath()) + lines;
    const auto start = std::find_if(lines.crbegin(), lines.crend(), isStart);
    if (start == lines.crend())
        return QString();

    QString activity;
    for (auto it = lines.crbegin(); it != start; ++it) {
        const QJsonObject record = recordOf(*it);
        const QString kind = record.value(kindKey).toString();
        if (kind == stoppedKind)
            return QString();
        if (activity.isEmpty() && kind == linkKind)
            activity = pastActivity(record);
    }

    // The last line written is the last sign of life, not the end itself,
    // which came some time after; a line another one was glued to has no
    // time of its own.
    QDateTime last;
    for (auto it = lines.crbegin(); it != lines.crend() && !last.isValid(); ++it)
        last = timeOf(*it);
    QString sentence = tr("The previous run ended unexpectedly");
    if (last.isValid()) {
        QString when = last.toString(QStringLiteral("HH:mm"));
        if (last.date() != clock().date())
            when = last.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        sentence = tr("The previous run ended unexpectedly after %1 (its last record)").arg(when);
    }
    if (!activity.isEmpty())
        sentence += QStringLiteral("; ") + activity;
    return sentence;
}
