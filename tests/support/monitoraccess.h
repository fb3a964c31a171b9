#pragma once

#include "core/board/boardlink.h"
#include "core/heartbeat/heartbeat.h"
#include "core/monitor.h"
#include "core/sleep/sleeppause.h"
#include "core/sleep/sleepwatcher.h"
#include "core/state/linkstate.h"
#include "core/state/protectionnotifier.h"

// The monitor's parts for tests that play a part's inputs or read what only
// a part knows; everything else goes through the monitor's own interface.
struct MonitorAccess {
    static BoardLink *link(Monitor &m) { return m.boardLink; }
    static SerialThread &worker(Monitor &m) { return *m.boardLink->worker(); }
    static Heartbeat *heartbeat(Monitor &m) { return m.heartbeat; }
    static LinkState *state(Monitor &m) { return m.linkState; }
    static ProtectionNotifier *notifier(Monitor &m) { return m.protectionNotifier; }
    static SleepPause *sleepPause(Monitor &m) { return m.pauseForSleep; }
    static SleepWatcher *sleepWatcher(Monitor &m) { return m.watcher; }
};
