#include "sleepwatcher.h"

#ifdef Q_OS_WIN
#include "windows/powerbroadcastwatcher.h"
#else
#include "linux/logindsleepwatcher.h"
#endif

SleepWatcher::SleepWatcher(QObject *parent) : QObject(parent) {}

SleepWatcher *SleepWatcher::create(QObject *parent)
{
#ifdef Q_OS_WIN
    return new PowerBroadcastWatcher(parent);
#else
    return new LogindSleepWatcher(parent);
#endif
}
