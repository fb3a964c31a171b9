#pragma once

#include "core/exports/exportsnapshot.h"

#include <QByteArray>
#include <QObject>
#include <QString>

// The monitor's metrics for node_exporter's textfile collector (and
// windows_exporter's, which reads the same format): tarvelle_monitor.prom in a
// folder the administrator names. The program opens no port of its own; a
// file that stops changing shows in the exporter's node_textfile_mtime_seconds.
//
// The file is replaced atomically and verified (VerifiedFileWriter: a temporary
// file in the same folder, read back, then a rename), so a scrape never reads
// half a file and a full disk keeps the last good one; the temporary's name
// does not end in .prom, so the collector never reads it either. Writing may wait on
// the disk: the collector calls write() on a thread of its own.
class MetricsTextfile : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *fileName = "tarvelle_monitor.prom";

    explicit MetricsTextfile(QObject *parent = nullptr);

    // The exposition text (format 0.0.4): every family with HELP and TYPE.
    static QByteArray render(const ExportSnapshot &snapshot);
    // "a\"b" for a"b: backslash, double quote and line feed escaped.
    static QString escapeLabelValue(const QString &value);
    // Replaces folder/tarvelle_monitor.prom with text. The folder must exist.
    static bool writeFile(const QString &folder, const QByteArray &text, QString *error);

public slots:
    // writeFile(), reported through written().
    void write(const QString &folder, const QByteArray &text);

signals:
    // error is empty on success.
    void written(const QString &error);
};
