#pragma once

#include <QStringList>
#include <QtGlobal>

// Collects debug messages while it lives (the program's only ones are the
// ping verdicts "it's alive" and "it's dead"); everything else goes on to
// the test's own handler. A message handler is process-wide, so one capture
// at a time.
class DebugCapture
{
public:
    DebugCapture();
    ~DebugCapture();
    DebugCapture(const DebugCapture &) = delete;
    DebugCapture &operator=(const DebugCapture &) = delete;

    QStringList messages() const;

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text);
};
