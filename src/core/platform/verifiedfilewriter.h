#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

// Replaces a small file whole, and only with what was verified on the disk.
// The new contents go to a temporary file beside it, are written, flushed
// and synced to the disk with every failure heeded, then read back and
// compared before the temporary takes the file's name. QSaveFile is not
// enough: Qt 5.15's commit() ignores a failure of its last flush, and on a
// full file system renames an empty file over the good one. On any failure
// the old file stays as it was and the temporary is removed.
class VerifiedFileWriter
{
public:
    explicit VerifiedFileWriter(const QString &path);

    // Given to the file on every write; otherwise an existing file keeps its
    // own, and a new one is the owner's alone.
    void setPermissions(QFileDevice::Permissions permissions);

    // Makes no folder. False, with errorString(), when the file keeps its
    // old contents (or stays missing).
    bool write(const QByteArray &contents);
    // "cannot write <path>: <the system's reason>"
    QString errorString() const { return error; }

private:
    bool fail(const QString &reason);

    QString path;
    QFileDevice::Permissions permissions;
    bool permissionsGiven = false;
    QString error;
};
