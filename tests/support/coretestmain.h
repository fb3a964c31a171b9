#pragma once

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QtTest>

// A test of the core alone: no GUI, and settings, autostart entries, state
// files and the user's control endpoint in throw-away folders, so the user's
// own are never touched. The system bus is one that does not exist
// (FakeLogind gives a private one), so no test takes the machine's own sleep
// locks.
#define TARVELLE_CORE_TEST_MAIN(TestClass)                                                         \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        QTemporaryDir home;                                                                        \
        qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());       \
        qputenv("XDG_STATE_HOME", (home.path() + QStringLiteral("/state")).toLocal8Bit());         \
        qputenv("XDG_RUNTIME_DIR", home.path().toLocal8Bit());                                     \
        qunsetenv("TARVELLE_CONTROL_ENDPOINTS");                                                   \
        qunsetenv("TARVELLE_PING_COMMAND");                                                        \
        qputenv("DBUS_SYSTEM_BUS_ADDRESS",                                                         \
                (QStringLiteral("unix:path=") + home.path() + QStringLiteral("/no-system-bus"))    \
                    .toLocal8Bit());                                                               \
        QCoreApplication app(argc, argv);                                                          \
        TestClass test;                                                                            \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
