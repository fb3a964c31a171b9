#pragma once

#include <QByteArray>
#include <QMap>
#include <QProcess>
#include <QString>

// Debian's prometheus-node-exporter on a free port of 127.0.0.1, with only
// its textfile collector, reading one folder: what Prometheus would scrape.
class NodeExporter
{
public:
    // "name{labels}" to value, comments left out; values as Go prints them.
    using Series = QMap<QString, double>;

    NodeExporter() = default;
    ~NodeExporter();

    // Empty where it is not installed.
    static QString program();
    static Series parse(const QByteArray &text);

    bool start(const QString &textfileFolder);
    void stop();
    // One scrape of /metrics; waits until it listens. Empty on failure.
    QByteArray scrape();
    Series scrapeSeries() { return parse(scrape()); }

private:
    QProcess process;
    quint16 port = 0;
};
