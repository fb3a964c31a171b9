/*
 * Loads, saves and checks the MQTT settings kept in a QSettings store. read() reports no errors
 * itself: it trims, fills in defaults and lets unusable values through, and problems() then puts
 * them into words. The store holds the path of the password file, not the password, which
 * readPassword() fetches from the file on each call.
 */
#include "core/exports/mqttsettings.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSysInfo>

namespace
{
// Used by read(), write() and problems() alike, so a message names the very entry to correct.
// Values stored under an old key are not found once it is renamed.
const QString hostKey = QStringLiteral("Mqtt_host");
const QString portKey = QStringLiteral("Mqtt_port");
const QString caFileKey = QStringLiteral("Mqtt_ca_file");
const QString certFileKey = QStringLiteral("Mqtt_cert_file");
const QString keyFileKey = QStringLiteral("Mqtt_key_file");
const QString userKey = QStringLiteral("Mqtt_user");
const QString passwordFileKey = QStringLiteral("Mqtt_password_file");
const QString topicKey = QStringLiteral("Mqtt_topic");

// A missing key and a blank value both come out empty, so they are treated alike.
QString text(const QSettings &store, const QString &key)
{
    return store.value(key).toString().trimmed();
}
} // namespace

MqttSettings MqttSettings::read(const QSettings &store)
{
    MqttSettings s;
    s.host = text(store, hostKey);
    s.caFile = text(store, caFileKey);
    s.certFile = text(store, certFileKey);
    s.keyFile = text(store, keyFileKey);
    s.user = text(store, userKey);
    s.passwordFile = text(store, passwordFileKey);
    s.topic = text(store, topicKey);
    // The default is filled in before the slashes are cut: a topic of just "/" ends up empty and
    // is reported, not replaced.
    if (s.topic.isEmpty())
        s.topic = defaultTopic();
    // A trailing '/' would make "<topic>//state".
    while (s.topic.endsWith(QLatin1Char('/')))
        s.topic.chop(1);
    // Chosen once the file settings are in place; a stored port then overrides it.
    s.port = s.usesTls() ? tlsPort : plainPort;
    if (store.contains(portKey)) {
        bool ok = false;
        const int port = text(store, portKey).toInt(&ok);
        // "88x3" or a stored blank gives 0, which is outside 1 to 65535.
        s.port = ok ? port : 0; // problems() names it
    }
    return s;
}

void MqttSettings::write(QSettings *store) const
{
    store->setValue(hostKey, host);
    // Stored even if it was the default, so the next read() takes it as an explicit choice.
    store->setValue(portKey, port);
    store->setValue(caFileKey, caFile);
    store->setValue(certFileKey, certFile);
    store->setValue(keyFileKey, keyFile);
    store->setValue(userKey, user);
    store->setValue(passwordFileKey, passwordFile);
    store->setValue(topicKey, topic);
}

QString MqttSettings::defaultTopic()
{
    QString name = QSysInfo::machineHostName();
    // In a topic '/' starts a new level, and '+' and '#' are wildcards: "my host+1" becomes
    // "my_host_1".
    for (QChar &c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('+') || c == QLatin1Char('#') || c.isSpace())
            c = QLatin1Char('_');
    }
    if (name.isEmpty())
        name = QStringLiteral("localhost");
    return QStringLiteral("tarvelle/") + name;
}

// Collects every problem it finds instead of stopping at the first; an empty list means it found
// none.
QStringList MqttSettings::problems() const
{
    QStringList lines;
    if (port < 1 || port > 65535)
        lines << QStringLiteral("%1 is not a port number (1 to 65535)").arg(portKey);
    if (topic.contains(QLatin1Char('+')) || topic.contains(QLatin1Char('#')))
        lines << QStringLiteral("%1 \"%2\" holds a wildcard (+ or #)").arg(topicKey, topic);
    if (topic.isEmpty())
        lines << QStringLiteral("%1 is empty").arg(topicKey);
    // Passes if both are set or both are empty.
    if (certFile.isEmpty() != keyFile.isEmpty())
        lines << QStringLiteral("%1 and %2 go together").arg(certFileKey, keyFileKey);
    if (!certFile.isEmpty() && caFile.isEmpty())
        lines << QStringLiteral("%1 needs %2 (TLS)").arg(certFileKey, caFileKey);
    const QString files[][2] = {{caFileKey, caFile},
                                {certFileKey, certFile},
                                {keyFileKey, keyFile},
                                {passwordFileKey, passwordFile}};
    for (const auto &entry : files) {
        if (!entry[1].isEmpty() && !QFileInfo(entry[1]).isReadable())
            lines << QStringLiteral("%1: cannot read %2").arg(entry[0], entry[1]);
    }
    if (!passwordFile.isEmpty() && user.isEmpty())
        lines << QStringLiteral("%1 needs %2").arg(passwordFileKey, userKey);
    return lines;
}

// Without a password file it succeeds with an empty password.
bool MqttSettings::readPassword(QString *password, QString *error) const
{
    password->clear();
    if (passwordFile.isEmpty())
        return true;
    QFile file(passwordFile);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(passwordFile, file.errorString());
        return false;
    }
    QByteArray content = file.readAll();
    // Takes off one line ending, the line feed first so that a carriage return before it comes
    // last. "pw\r\n" gives "pw"; other white space is kept as part of the password.
    if (content.endsWith('\n'))
        content.chop(1);
    if (content.endsWith('\r'))
        content.chop(1);
    *password = QString::fromUtf8(content);
    return true;
}
