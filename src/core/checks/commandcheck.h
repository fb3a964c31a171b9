#pragma once

#include "core/checks/check.h"

#include <QStringList>

class CheckKeys;

// A program and its arguments, run without a shell within the time limit
// (60 s unless set): exit 0 passes, 1 fails, any other status, a crash or
// the time limit is unknown, which is reported and never withholds. The
// tail of its output (standard output and error) is the evidence.
// Key: Command (a program and its arguments, comma-separated, or one line
// split at white space).
class CommandCheck : public Check
{
    Q_OBJECT

public:
    static constexpr int defaultTimeLimitMs = 60000;
    // The evidence keeps this much of the output's end.
    static constexpr int tailChars = 200;

    CommandCheck(const Common &common, CheckKeys &keys, QObject *parent = nullptr);

protected:
    Job job() const override;

private:
    QStringList command;
};
