/*
 * Writes lines to the Windows Event Log through a handle held for the object's lifetime, and adds
 * or removes the registry key that describes the source. The two halves meet only in the source's
 * name and the message ids: Event Viewer uses the key to find the file whose message table turns
 * an id back into text.
 */
#include "service/windows/eventlogsource.h"

#include "eventmessages.h"

#include <QDir>

#include <windows.h>

const wchar_t EventLogSource::sourceName[] = L"Tarvelle Monitor";

namespace
{
// The last component must stay equal to sourceName, or entries are reported under a source that
// has no message file.
const wchar_t sourceKey[] =
    L"SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\Tarvelle Monitor";

// Takes the code as an argument because the registry functions return it instead of setting
// GetLastError().
QString errorText(const char *step, long code)
{
    return QStringLiteral("%1 failed (error %2)").arg(QLatin1String(step)).arg(code);
}
} // namespace

EventLogSource::EventLogSource(QObject *parent)
    : QObject(parent), handle(RegisterEventSourceW(nullptr, sourceName))
{
}

EventLogSource::~EventLogSource()
{
    if (handle)
        DeregisterEventSource(static_cast<HANDLE>(handle));
}

void EventLogSource::report(Level level, const QString &text)
{
    // Without a handle from the constructor the line is dropped silently; callers get no sign of
    // it.
    if (!handle)
        return;
    WORD type = EVENTLOG_INFORMATION_TYPE;
    DWORD id = MSG_INFORMATION;
    if (level == Level::Warning) {
        type = EVENTLOG_WARNING_TYPE;
        id = MSG_WARNING;
    } else if (level == Level::Error) {
        type = EVENTLOG_ERROR_TYPE;
        id = MSG_ERROR;
    }
    // Keeps the text alive for the call, as strings holds only a pointer into it.
    const std::wstring line = text.toStdWString();
    const wchar_t *strings[] = {line.c_str()};
    ReportEventW(static_cast<HANDLE>(handle), type, 0, id, nullptr, 1, 0, strings, nullptr);
}

QString EventLogSource::registerSource(const QString &messageFile)
{
    HKEY key = nullptr;
    // Opens the key if it already exists, so registering again just overwrites both values.
    LONG result = RegCreateKeyExW(HKEY_LOCAL_MACHINE, sourceKey, 0, nullptr, 0, KEY_SET_VALUE,
                                  nullptr, &key, nullptr);
    if (result != ERROR_SUCCESS)
        return errorText("Creating the event source's key", result);
    const std::wstring file = QDir::toNativeSeparators(messageFile).toStdWString();
    const DWORD types = EVENTLOG_ERROR_TYPE | EVENTLOG_WARNING_TYPE | EVENTLOG_INFORMATION_TYPE;
    // The size is in bytes and includes the terminating null: a path of 10 characters gives (10 +
    // 1) * 2 = 22.
    result = RegSetValueExW(key, L"EventMessageFile", 0, REG_EXPAND_SZ,
                            reinterpret_cast<const BYTE *>(file.c_str()),
                            DWORD((file.size() + 1) * sizeof(wchar_t)));
    if (result == ERROR_SUCCESS)
        result = RegSetValueExW(key, L"TypesSupported", 0, REG_DWORD,
                                reinterpret_cast<const BYTE *>(&types), sizeof(types));
    RegCloseKey(key);
    return result == ERROR_SUCCESS ? QString() : errorText("Writing the event source", result);
}

QString EventLogSource::unregisterSource()
{
    const LONG result = RegDeleteKeyW(HKEY_LOCAL_MACHINE, sourceKey);
    // A key that is already gone counts as success, so removal can be repeated.
    if (result != ERROR_SUCCESS && result != ERROR_FILE_NOT_FOUND)
        return errorText("Removing the event source", result);
    return QString();
}
