#pragma once

#include <QObject>
#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>

// The service's link to the Windows service control manager. The manager's
// dispatcher (StartServiceCtrlDispatcher) blocks the thread that calls it
// until the service has stopped, so it runs on a thread of its own and Qt
// keeps the main thread. Controls arrive on the dispatcher's thread and leave
// as signals, which Qt queues to the receivers in the main thread.
class WindowsServiceHost : public QObject
{
    Q_OBJECT

public:
    // The name the service is registered under; its display name is
    // "Tarvelle Monitor".
    static const wchar_t serviceName[];
    static const wchar_t displayName[];
    // User-defined controls (128..255, "sc control TarvelleMonitor 128") that
    // act as the power events do. ControlService cannot send a power event,
    // so these are how the pause can be driven by hand, and by the tests
    // under Wine, whose service manager never sends power events at all.
    static constexpr unsigned long controlSuspend = 128;
    static constexpr unsigned long controlResume = 129;

    explicit WindowsServiceHost(QObject *parent = nullptr);
    ~WindowsServiceHost() override;

    // Offers the process to the service manager and waits until it is clear
    // whether the manager started it: true once the service's main function
    // runs (the state is then "start pending"), false when there is no
    // manager to connect to, as from a console.
    bool connectToServiceManager();

    // The states the manager shows. The wait hints are the longest the step
    // may take before the manager should call the service hung.
    void reportRunning();
    void reportStopPending(int waitHintMs);
    void reportStopped(unsigned long exitCode);

signals:
    // systemShutdown: the system's shutdown, not a stop of the service alone.
    void stopRequested(const QString &cause, bool systemShutdown);
    // The system shuts down: stopRequested() follows.
    void shuttingDown();
    void suspending();
    void resumed();

private:
    enum class Start { Unknown, Service, Console };

    static void __stdcall serviceMain(unsigned long argc, wchar_t **argv);
    static unsigned long __stdcall handleControl(unsigned long control, unsigned long eventType,
                                                 void *eventData, void *context);
    void runDispatcher();
    void runService();
    void setStatus(unsigned long state, unsigned long exitCode, unsigned long waitHintMs);

    // ServiceMain gets no context argument from Windows, so the one host of
    // the process is found here; set only while the dispatcher runs.
    static WindowsServiceHost *dispatching;

    std::thread dispatcher;
    std::mutex mutex;
    std::condition_variable changed;
    Start start = Start::Unknown;
    bool stopped = false;
    void *statusHandle = nullptr; // SERVICE_STATUS_HANDLE
    unsigned long checkPoint = 0;
};
