#pragma once

#include "core/platform/platform.h"

#include <QString>
#include <QVector>

// The processes of this machine as Windows tells them: one by its id
// (OpenProcess, then whether it has ended), and those of an executable (a
// Toolhelp32 snapshot). Reads only; asks for no right beyond the limited
// query, which any user has on most processes.
class WindowsProcesses
{
public:
    static Platform::Lookup state(qint64 pid, Platform::ProcessState *state, QString *words);
    static Platform::Lookup ofExecutable(const QString &executable, QVector<qint64> *pids,
                                         QString *words);
    // Whether a snapshot's file name ("App.exe") or a process's image path is
    // the executable asked for: a name matches with or without ".exe", a
    // path in full; both without regard to case, as Windows names files.
    static bool matches(const QString &wanted, const QString &fileName, const QString &imagePath);
};
