#pragma once

#include <QObject>
#include <QString>

// The service's own source in the Windows Event Log ("Application" log,
// source "Tarvelle Monitor"). Its messages live in the service's .exe (a
// message table of one text per level, "%1"), so Event Viewer shows the
// lines as written.
class EventLogSource : public QObject
{
    Q_OBJECT

public:
    enum class Level { Information, Warning, Error };

    static const wchar_t sourceName[];

    explicit EventLogSource(QObject *parent = nullptr);
    ~EventLogSource() override;

    void report(Level level, const QString &text);

    // The source's registration under the Event Log's service key, with this
    // .exe as its message file; what an installer writes. Both return an
    // error text, empty on success.
    static QString registerSource(const QString &messageFile);
    static QString unregisterSource();

private:
    void *handle = nullptr; // HANDLE from RegisterEventSource
};
