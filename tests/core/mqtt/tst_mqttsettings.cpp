/*
 * Writes entries to an INI store, reads them back as broker settings, and compares the result with
 * the defaults, the TLS case and the complaints that bad entries must raise. Defaults and faulty
 * entries both go through one helper that refills the same store, so a row sees its own entries
 * alone. The password takes another path: it is fetched from its file on demand, and the last slot
 * asks for it directly.
 */
#include "core/exports/mqttsettings.h"
#include "coretestmain.h"

#include <QSettings>
#include <QSysInfo>

using Entries = QMap<QString, QString>;
Q_DECLARE_METATYPE(Entries)

class TestMqttSettings : public QObject
{
    Q_OBJECT

private:
    // One folder for the life of the test object: files made while the data rows are built must
    // still exist when those rows are tested.
    QTemporaryDir dir;

    // WriteOnly truncates, so a name used again starts empty. The content is flushed when f is
    // destroyed on return, before the caller uses the path.
    QString file(const QString &name, const QByteArray &content)
    {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(content);
        return f.fileName();
    }

    MqttSettings read(const Entries &entries)
    {
        QSettings store(dir.filePath(QStringLiteral("monitor.ini")), QSettings::IniFormat);
        // Each call opens the same monitor.ini; without the clear, keys of an earlier row would
        // leak into this one.
        store.clear();
        for (auto it = entries.cbegin(); it != entries.cend(); ++it)
            store.setValue(it.key(), it.value());
        return MqttSettings::read(store);
    }

private slots:
    void defaults()
    {
        const MqttSettings off = read({});
        QVERIFY(!off.enabled());
        QCOMPARE(off.port, 1883);
        QVERIFY(off.topic.startsWith(QStringLiteral("tarvelle/")));
        // "tarvelle/" is 9 characters long, so mid(9) is the rest of the topic, which must be a
        // single level.
        QVERIFY(!off.topic.mid(9).contains(QLatin1Char('/')));

        const QString ca = file(QStringLiteral("ca.pem"), "x");
        // No port is given: naming a CA file is what moves the default from 1883 to 8883. The
        // topic loses its trailing slash.
        const MqttSettings tls = read({{QStringLiteral("Mqtt_host"), QStringLiteral("broker")},
                                       {QStringLiteral("Mqtt_ca_file"), ca},
                                       {QStringLiteral("Mqtt_topic"), QStringLiteral("site/a/")}});
        QVERIFY(tls.enabled());
        QCOMPARE(tls.port, 8883);
        QCOMPARE(tls.topic, QStringLiteral("site/a"));
        QVERIFY(tls.problems().isEmpty());
    }

    void problems_data()
    {
        QTest::addColumn<Entries>("entries");
        QTest::addColumn<QString>("problem");
        const QString host = QStringLiteral("Mqtt_host");
        QTest::newRow("port not a number")
            << Entries{{host, QStringLiteral("b")},
                       {QStringLiteral("Mqtt_port"), QStringLiteral("x")}}
            << QStringLiteral("Mqtt_port");
        QTest::newRow("port too high")
            << Entries{{host, QStringLiteral("b")},
                       {QStringLiteral("Mqtt_port"), QStringLiteral("70000")}}
            << QStringLiteral("Mqtt_port");
        QTest::newRow("wildcard topic")
            << Entries{{host, QStringLiteral("b")},
                       {QStringLiteral("Mqtt_topic"), QStringLiteral("a/+/b")}}
            << QStringLiteral("wildcard");
        QTest::newRow("certificate without key")
            << Entries{{host, QStringLiteral("b")},
                       {QStringLiteral("Mqtt_ca_file"), file(QStringLiteral("ca"), "x")},
                       {QStringLiteral("Mqtt_cert_file"), file(QStringLiteral("cert"), "x")}}
            << QStringLiteral("Mqtt_key_file");
        QTest::newRow("unreadable password file")
            << Entries{{host, QStringLiteral("b")},
                       {QStringLiteral("Mqtt_user"), QStringLiteral("u")},
                       {QStringLiteral("Mqtt_password_file"), dir.filePath(QStringLiteral("none"))}}
            << QStringLiteral("cannot read");
        QTest::newRow("password without user")
            << Entries{{host, QStringLiteral("b")},
                       {QStringLiteral("Mqtt_password_file"), file(QStringLiteral("pw"), "x")}}
            << QStringLiteral("Mqtt_user");
    }

    void problems()
    {
        QFETCH(Entries, entries);
        QFETCH(QString, problem);
        const QStringList lines = read(entries).problems();
        // Exactly one complaint: a row breaks a single rule and fills in what the others ask for,
        // such as Mqtt_user beside the missing password file.
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().contains(problem), qPrintable(lines.first()));
    }

    // The file holds the password alone: its line break is not part of it.
    void passwordFromItsFile()
    {
        MqttSettings s;
        QString password;
        QString error;
        // The two line-break characters go and the other 8 stay, the trailing space included: a
        // general trim would alter such a password.
        s.passwordFile = file(QStringLiteral("password"), "se cret \r\n");
        QVERIFY(s.readPassword(&password, &error));
        QCOMPARE(password, QStringLiteral("se cret "));
        s.passwordFile = dir.filePath(QStringLiteral("absent"));
        QVERIFY(!s.readPassword(&password, &error));
        QVERIFY(error.contains(QStringLiteral("absent")));
    }
};

TARVELLE_CORE_TEST_MAIN(TestMqttSettings)
#include "tst_mqttsettings.moc"
