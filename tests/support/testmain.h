#pragma once

#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

// Windows builds have no offscreen platform: there the tests run under Wine
// on the windows platform and an X server.
#ifdef Q_OS_WIN
#define TARVELLE_TEST_DEFAULT_PLATFORM
#else
#define TARVELLE_TEST_DEFAULT_PLATFORM                                                             \
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                                            \
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif

// Every test runs offscreen with its settings, state and control endpoint in a
// throw-away folder, so the real user's configuration, autostart entries and
// endpoint are never touched, and with a system bus that does not exist, so
// the machine's sleep locks are neither.
#define TARVELLE_TEST_MAIN(TestClass)                                                              \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        QTemporaryDir configHome;                                                                  \
        qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());                               \
        qputenv("XDG_STATE_HOME", (configHome.path() + QStringLiteral("/state")).toLocal8Bit());   \
        qputenv("XDG_RUNTIME_DIR", configHome.path().toLocal8Bit());                               \
        qunsetenv("TARVELLE_CONTROL_ENDPOINTS");                                                   \
        qunsetenv("TARVELLE_PING_COMMAND");                                                        \
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", (QStringLiteral("unix:path=") + configHome.path() +     \
                                            QStringLiteral("/no-system-bus"))                      \
                                               .toLocal8Bit());                                    \
        TARVELLE_TEST_DEFAULT_PLATFORM                                                             \
        Q_INIT_RESOURCE(resources);                                                                \
        QApplication app(argc, argv);                                                              \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
