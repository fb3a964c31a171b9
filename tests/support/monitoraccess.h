#pragma once

#include "heartbeat.h"
#include "linkstate.h"
#include "monitor.h"
#include "protectionnotifier.h"
#include "sleeppause.h"
#include "sleepwatcher.h"
#include "watchdoglink.h"

// The monitor's parts for tests that play a part's inputs or read what only
// a part knows; everything else goes through the monitor's own interface.
struct MonitorAccess {
    static WatchdogLink *link(Monitor &m) { return m.watchdogLink; }
    static SerialThread &worker(Monitor &m) { return *m.watchdogLink->worker(); }
    static Heartbeat *heartbeat(Monitor &m) { return m.feeder; }
    static LinkState *state(Monitor &m) { return m.linkState; }
    static ProtectionNotifier *notifier(Monitor &m) { return m.protectionNotifier; }
    static SleepPause *sleepPause(Monitor &m) { return m.pauseForSleep; }
    static SleepWatcher *sleepWatcher(Monitor &m) { return m.watcher; }
};
