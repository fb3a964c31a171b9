#pragma once

#include "core/checks/check.h"

class CheckKeys;

// A process that must be alive and no zombie: the one a pid file names, or
// any process of an executable's name. Read from /proc on Linux; asked of
// the system where it has an interface for it (Windows).
// Keys: Pid_file or Executable (a name, or an absolute path that the
// process's executable must be).
class ProcessCheck : public Check
{
    Q_OBJECT

public:
    ProcessCheck(const Common &common, CheckKeys &keys, QObject *parent = nullptr);

    // One process's state letter from /proc/<pid>/stat ('R', 'S', 'Z'...),
    // 0 when there is no such process.
    static char processState(const QString &root, qint64 pid);

protected:
    Job job() const override;

private:
    QString pidFile;
    QString executable;
};
