#pragma once

#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

// Every test runs offscreen with its settings in a throw-away folder, so the
// real user's configuration and autostart entries are never touched.
#define TARVELLE_TEST_MAIN(TestClass)                                                              \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        QTemporaryDir configHome;                                                                  \
        qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());                               \
        qputenv("XDG_STATE_HOME", (configHome.path() + QStringLiteral("/state")).toLocal8Bit());   \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                                        \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                               \
        Q_INIT_RESOURCE(resources);                                                                \
        QApplication app(argc, argv);                                                              \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
