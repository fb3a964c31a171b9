/*
 * Turns the command signals of a control server into lines of text, so that a test can compare
 * what arrived with a plain list of strings. The constructor makes the connections, and commands
 * and refusals then go to separate lists in the order they come in. The recorder is a child of the
 * server, which deletes it.
 */
#include "commandrecorder.h"

#include "control/controlserver.h"

CommandRecorder::CommandRecorder(ControlServer *server) : QObject(server)
{
    // Copied into the connections below. It holds this, and each connection names this as its
    // context, so Qt drops them when the recorder goes.
    const auto record = [this](const QString &line) { commands << line; };
    connect(server, &ControlServer::periodRequested, this,
            [record](int minutes) { record(QStringLiteral("period %1").arg(minutes)); });
    connect(server, &ControlServer::channelRequested, this, [record](int channel, bool set) {
        // Channel 3 with set true becomes "set 3", with false "release 3".
        record(QStringLiteral("%1 %2").arg(set ? "set" : "release").arg(channel));
    });
    connect(server, &ControlServer::pulseRequested, this,
            [record](int channel, ControlProtocol::PulseWidth width) {
                record(QStringLiteral("pulse %1 %2")
                           .arg(channel)
                           .arg(ControlProtocol::pulseWidthName(width)));
            });
    connect(server, &ControlServer::selfTestRequested, this,
            [record](int number) { record(QStringLiteral("test %1").arg(number)); });
    connect(server, &ControlServer::pauseRequested, this, [record](bool pause) {
        record(pause ? QStringLiteral("pause") : QStringLiteral("resume"));
    });
    connect(server, &ControlServer::firmwareRequested, this,
            [record] { record(QStringLiteral("firmware")); });
    connect(server, &ControlServer::reloadRequested, this,
            [record] { record(QStringLiteral("reload")); });
    connect(server, &ControlServer::settingsChangeRequested, this,
            [record](const SettingsChange &change) {
                record(QStringLiteral("settings ") + change.summary());
            });
    connect(server, &ControlServer::commandRefused, this,
            [this](const QString &command, const QString &peer, const QString &reason) {
                // One arg() call fills all three places in a single pass, so a "%2" inside a
                // peer's name stays text.
                refused << QStringLiteral("%1 | %2 | %3").arg(command, peer, reason);
            });
}
