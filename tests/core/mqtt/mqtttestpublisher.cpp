// A publisher in a process of its own, for a test to kill: connects to the
// broker given on the command line, publishes an answering state and prints
// "connected" once it is connected.
//   tarvelle-mqtt-test-publisher HOST PORT USER PASSWORD_FILE TOPIC

#include "core/mqtt/mqttpublisher.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6)
        return 2;
    MqttSettings settings;
    settings.host = args.at(1);
    settings.port = args.at(2).toInt();
    settings.user = args.at(3);
    settings.passwordFile = args.at(4);
    settings.topic = args.at(5);

    MqttPublisher publisher(settings);
    ExportSnapshot state;
    state.state = LinkState::Kind::Answering;
    state.boardAnswering = true;
    state.text = QStringLiteral("Board answering");
    publisher.setState(state);
    QObject::connect(&publisher, &MqttPublisher::connected, [] {
        // A pipe: fully buffered unless flushed.
        std::fputs("connected\n", stdout);
        std::fflush(stdout);
    });
    QObject::connect(&publisher, &MqttPublisher::problem,
                     [](const QString &text) { QTextStream(stderr) << text << Qt::endl; });
    if (!publisher.start())
        return 1;
    return app.exec();
}
