#pragma once

#include <QString>
#include <QStringList>

class QSettings;

// Where and how the monitor publishes its state over MQTT: keys of the
// service's configuration file and of the tray program's store alike. MQTT is
// off until Mqtt_host is set.
//
//   Mqtt_host           the broker's name or address
//   Mqtt_port           1883, or 8883 once a CA file is set
//   Mqtt_ca_file        CA certificate(s) (PEM): TLS on
//   Mqtt_cert_file      client certificate (PEM), with Mqtt_key_file
//   Mqtt_key_file       the client certificate's key (PEM)
//   Mqtt_user           user name
//   Mqtt_password_file  a file that holds the password alone (a trailing line
//                       break is not part of it), so the password stays out of
//                       the configuration file
//   Mqtt_topic          the topic prefix, tarvelle/<host name> by default
class MqttSettings
{
public:
    static constexpr int plainPort = 1883;
    static constexpr int tlsPort = 8883;

    QString host;
    int port = plainPort;
    QString caFile;
    QString certFile;
    QString keyFile;
    QString user;
    QString passwordFile;
    QString topic;

    // Reads the keys; absent keys keep their defaults.
    static MqttSettings read(const QSettings &store);
    void write(QSettings *store) const;

    bool enabled() const { return !host.isEmpty(); }
    bool usesTls() const { return !caFile.isEmpty(); }

    // "tarvelle/<host name>", with characters a topic level cannot hold
    // ('/', '+', '#', white space) made '_'.
    static QString defaultTopic();
    // What would stop a connection, one line each: a port out of range, a
    // topic with wildcards, a certificate without its key, files that cannot
    // be read. Empty when none.
    QStringList problems() const;
    // The password file's content without its trailing line break; empty
    // without a file. False (with error set) when it cannot be read.
    bool readPassword(QString *password, QString *error) const;
};
