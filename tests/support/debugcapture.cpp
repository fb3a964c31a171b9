#include "debugcapture.h"

namespace
{
// A message handler is a plain function: what it collects has to be reachable
// without an object.
QStringList &store()
{
    static QStringList messages;
    return messages;
}

QtMessageHandler &previous()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}
} // namespace

DebugCapture::DebugCapture()
{
    store().clear();
    previous() = qInstallMessageHandler(&DebugCapture::handle);
}

DebugCapture::~DebugCapture()
{
    qInstallMessageHandler(previous());
}

QStringList DebugCapture::messages() const
{
    return store();
}

void DebugCapture::handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtDebugMsg)
        store().append(text);
    else if (previous())
        previous()(type, context, text);
}
