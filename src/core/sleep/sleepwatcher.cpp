/*
 * Base for the platform watchers; construction only hands on the parent.
 */
#include "core/sleep/sleepwatcher.h"

SleepWatcher::SleepWatcher(QObject *parent) : QObject(parent) {}
