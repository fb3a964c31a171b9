#include "core/platform/verifiedfilewriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <memory>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace
{
// The system's reason for the last failure, where it left one: QFile names
// none for a short write or a failed flush.
QString reasonOf(const QFileDevice &file)
{
    const int code = errno;
    return code != 0 ? qt_error_string(code) : file.errorString();
}

bool syncToDisk(int handle)
{
    errno = 0;
    // Windows gives no C runtime handle for a file Qt opened itself: the
    // read back below is all there is then.
    if (handle < 0)
        return true;
#ifdef Q_OS_WIN
    return _commit(handle) == 0;
#else
    // EINVAL: a file that cannot be synced (some special file systems); the
    // read back below is still checked.
    return ::fsync(handle) == 0 || errno == EINVAL;
#endif
}

bool renameOver(const QString &from, const QString &to)
{
    errno = 0;
#ifdef Q_OS_WIN
    return MoveFileExW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(from).utf16()),
                       reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(to).utf16()),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#endif
}

// So that the new name outlives a power loss too; a failure here changes
// nothing that was verified.
void syncFolder(const QString &folder)
{
#ifndef Q_OS_WIN
    const int handle = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (handle >= 0) {
        ::fsync(handle);
        ::close(handle);
    }
#else
    Q_UNUSED(folder)
#endif
}
} // namespace

VerifiedFileWriter::VerifiedFileWriter(const QString &path) : path(path) {}

void VerifiedFileWriter::setPermissions(QFileDevice::Permissions given)
{
    permissions = given;
    permissionsGiven = true;
}

bool VerifiedFileWriter::fail(const QString &reason)
{
    error = QStringLiteral("cannot write %1: %2").arg(QDir::toNativeSeparators(path), reason);
    return false;
}

bool VerifiedFileWriter::write(const QByteArray &contents)
{
    error.clear();
    const QFileInfo target(path);
    // Beside the file, so that the rename stays on its file system; the name
    // keeps no ending of the file's own (a collector reads only *.prom).
    auto file = std::make_unique<QTemporaryFile>(path + QStringLiteral(".XXXXXX"));
    if (!file->open())
        return fail(file->errorString());
    QFileDevice::Permissions wanted = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (permissionsGiven)
        wanted = permissions;
    else if (target.exists())
        wanted = target.permissions();
    errno = 0;
    if (!file->setPermissions(wanted))
        return fail(file->errorString());
    errno = 0;
    if (file->write(contents) != contents.size() || !file->flush())
        return fail(reasonOf(*file));
    if (!syncToDisk(file->handle()))
        return fail(reasonOf(*file));
    // What the file system holds now, not what the buffers held.
    errno = 0;
    if (file->size() != contents.size() || !file->seek(0) || file->readAll() != contents)
        return fail(QStringLiteral("what was written does not read back the same"));
    file->close();
    if (file->error() != QFileDevice::NoError)
        return fail(file->errorString());
    // QTemporaryFile's close() keeps the file open, which Windows refuses to
    // rename: only its end lets go of the handle.
    const QString written = file->fileName();
    file->setAutoRemove(false);
    file.reset();
    if (!renameOver(written, path)) {
        const int code = errno;
        QFile::remove(written);
        return fail(code != 0 ? qt_error_string(code)
                              : QStringLiteral("cannot replace the old file"));
    }
    syncFolder(target.absolutePath());
    return true;
}
