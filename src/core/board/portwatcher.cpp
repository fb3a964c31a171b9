/*
 * Passes the parent to QObject; the watching itself is left to subclasses.
 */
#include "core/board/portwatcher.h"

PortWatcher::PortWatcher(QObject *parent) : QObject(parent) {}
