/*
 * Defines only the base constructor, which passes parent on to QObject.
 */
#include "sleepwatcher.h"

SleepWatcher::SleepWatcher(QObject *parent) : QObject(parent) {}
