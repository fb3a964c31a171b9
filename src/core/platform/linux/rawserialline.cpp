/*
 * Drives a serial port through plain system calls while reporting QSerialPort's error codes and
 * sharing its lock files. open() takes the lock file first, then the device, and configure() saves
 * the old line settings before setting raw mode; close() undoes these steps in reverse. The
 * descriptor is non-blocking, so write() and waitForReadyRead() wait in await() with a time limit.
 * Bytes received go into buffered, from which read() takes them without touching the device.
 * Failures of the device or the lock are kept in code and text.
 */
#include "core/platform/linux/rawserialline.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QSerialPort>
#include <QSysInfo>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace
{
// A lock file is a few lines; anything longer is not one.
constexpr int maxLockFileBytes = 4096;

// A bare name gets the device folder, so ttyUSB0 becomes /dev/ttyUSB0; absolute and explicitly
// relative paths stay as they are.
QString systemLocationOf(const QString &portName)
{
    if (portName.startsWith(QLatin1Char('/')) || portName.startsWith(QLatin1String("./")) ||
        portName.startsWith(QLatin1String("../")))
        return portName;
    return QStringLiteral("/dev/") + portName;
}

// QSerialPort's words for a system error, by its codes.
int errorOf(int errnoValue)
{
    switch (errnoValue) {
    case ENODEV:
    case ENOENT:
        return QSerialPort::DeviceNotFoundError;
    case EPERM:
    case EACCES:
    case EBUSY:
        return QSerialPort::PermissionError;
    case EAGAIN:
    case EIO:
    case EBADF:
    case ENXIO:
        return QSerialPort::ResourceError;
    case EINVAL:
    case ENOTTY:
        return QSerialPort::UnsupportedOperationError;
    default:
        return QSerialPort::UnknownError;
    }
}

// The pid a lock file names: QLockFile's and the UUCP form in ASCII, the
// old binary form as the writer's int; 0 when none.
qint64 lockHolderPid(const QByteArray &content)
{
    bool ascii = false;
    // Only the first word counts: "1234\nprog\nhost\n" and "      1234\n" both give 1234.
    const qint64 pid = content.simplified().split(' ').value(0).toLongLong(&ascii);
    if (ascii)
        return pid;
    // Four bytes that are not a number in text are taken as an int in this machine's byte order:
    // D2 04 00 00 gives 1234 on a little-endian one. Other sizes leave 0.
    qint32 binary = 0;
    if (content.size() == int(sizeof(binary)))
        std::memcpy(&binary, content.constData(), sizeof(binary));
    return binary;
}

bool isAlive(qint64 pid)
{
    // kill() gives 0 and negative numbers a meaning for process groups, and a larger number would
    // be cut by the cast: 4294967297 would ask about pid 1.
    if (pid <= 0 || pid > INT_MAX)
        return false;
    // Signal 0 tests without sending anything. EPERM also means alive: the process exists but
    // belongs to another user.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

// Whether the lock still has a holder. In QLockFile's form the program is
// named on the second line: a pid taken since by another program holds
// nothing, as QLockFile itself judges.
bool isHeld(const QByteArray &content)
{
    const qint64 pid = lockHolderPid(content);
    if (!isAlive(pid))
        return false;
    const QList<QByteArray> lines = content.split('\n');
    // The UUCP form has no program line to compare ("1234\n" splits into two parts), so there a
    // living pid is enough.
    if (lines.size() < 3 || lines.at(0).trimmed().contains(' '))
        return true;
    const QString program = QString::fromUtf8(lines.at(1)).trimmed();
    const QString running =
        QFileInfo(QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget()).fileName();
    // A name that cannot be learned, as when /proc hides another user's program, counts as held: a
    // lock is dismissed only on a proven mismatch.
    return program.isEmpty() || running.isEmpty() || running == program;
}

// Waits for the descriptor to be ready for events, at most ms; false on
// time-out or failure (errno then says which: 0 for the time-out).
bool await(int descriptor, short events, int ms, short *revents)
{
    // A fixed end, so that polls restarted after a signal share one time limit. With ms at 0 or
    // below, the state is asked once without waiting.
    const QDeadlineTimer until(qMax(0, ms));
    for (;;) {
        pollfd one{descriptor, events, 0};
        const int ready = ::poll(&one, 1, int(until.remainingTime()));
        if (ready > 0) {
            *revents = one.revents;
            return true;
        }
        if (ready == 0) {
            // poll() leaves errno alone on a time-out, so an older value would look like a failure
            // to the callers.
            errno = 0;
            return false;
        }
        if (errno != EINTR)
            return false;
    }
}
} // namespace

RawSerialLine::RawSerialLine()
{
    // QLockFile's contents, which QSerialPort's lock holds: pid, program,
    // host, machine and boot. Read once here, not at every open.
    const QString program =
        QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).fileName();
    lockContents = QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
                   program.toUtf8() + '\n' + QSysInfo::machineHostName().toUtf8() + '\n' +
                   QSysInfo::machineUniqueId() + '\n' + QSysInfo::bootUniqueId() + '\n';
}

RawSerialLine::~RawSerialLine()
{
    close();
}

// The path of the lock for a device: /dev/ttyUSB0 gives LCK..ttyUSB0 and /dev/serial/by-id/x gives
// LCK..serial_by-id_x, in the first usable folder. Empty when no folder will do. The order must
// stay the same as QSerialPort's, or two programs would lock the same port in different places.
QString RawSerialLine::lockFilePath(const QString &systemLocation)
{
    QString name =
        systemLocation.startsWith(QLatin1String("/dev/")) ? systemLocation.mid(5) : systemLocation;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.prepend(QLatin1String("/LCK.."));
    // QSerialPort's folders, in its order; the temporary one is looked up
    // only when needed.
    static const char *const fixed[] = {"/var/lock", "/etc/locks", "/var/spool/locks",
                                        "/var/spool/uucp"};
    constexpr int fixedCount = int(sizeof(fixed) / sizeof(fixed[0]));
    // One round more than there are fixed folders: the last, with i equal to fixedCount, is the
    // temporary folder.
    for (int i = 0; i <= fixedCount; ++i) {
        const QString folder = i < fixedCount ? QString::fromLatin1(fixed[i]) : QDir::tempPath();
        const QByteArray path = QFile::encodeName(folder);
        if (::access(path.constData(), R_OK) != 0)
            continue;
        const QString file = folder + name;
        // An existing lock file settles the folder even if it is not writable, since its holder
        // still has to be respected; otherwise a new file must be possible there.
        if (::access(QFile::encodeName(file).constData(), F_OK) == 0 ||
            ::access(path.constData(), W_OK) == 0)
            return file;
    }
    return QString();
}

void RawSerialLine::clearError()
{
    code = QSerialPort::NoError;
    text.clear();
}

// errnoValue is passed in rather than read here, since calls made on the way could change errno.
void RawSerialLine::fail(int error, int errnoValue)
{
    failWith(error, qt_error_string(errnoValue));
}

void RawSerialLine::failWith(int error, const QString &reason)
{
    code = error;
    text = reason;
}

bool RawSerialLine::takeLock(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    // A second try only after a stale lock was removed.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // O_EXCL makes creating the file the test itself: of two programs trying at once, just one
        // succeeds and the other gets EEXIST.
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            const bool whole = ::write(fd, lockContents.constData(), size_t(lockContents.size())) ==
                               lockContents.size();
            // Held as QLockFile holds it, for whoever asks the lock too.
            if (!whole || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
                ::close(fd);
                ::unlink(name.constData());
                break;
            }
            // Kept open while the port is in use, because the flock ends when the descriptor is
            // closed.
            lockDescriptor = fd;
            lockPath = path;
            return true;
        }
        if (errno != EEXIST)
            break;
        QByteArray content(maxLockFileBytes, Qt::Uninitialized);
        const int held = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        if (held < 0)
            continue; // gone meanwhile
        const ssize_t got = ::read(held, content.data(), size_t(content.size()));
        ::close(held);
        content.truncate(int(qMax<ssize_t>(0, got)));
        if (isHeld(content))
            break;
        ::unlink(name.constData());
    }
    failWith(QSerialPort::PermissionError,
             QSerialPort::tr("Permission error while locking the device"));
    return false;
}

void RawSerialLine::releaseLock()
{
    // Without this guard a close() on a port that never got its lock would go on to remove a file
    // by an empty path.
    if (lockDescriptor < 0)
        return;
    ::close(lockDescriptor);
    ::unlink(QFile::encodeName(lockPath).constData());
    lockDescriptor = -1;
    lockPath.clear();
}

bool RawSerialLine::open(const QString &portName)
{
    // A port still open is given up first, even if the new one then fails to open.
    close();
    clearError();
    const QString location = systemLocationOf(portName);
    const QString path = lockFilePath(location);
    if (path.isEmpty()) {
        failWith(QSerialPort::PermissionError,
                 QSerialPort::tr("Permission error while creating lock file"));
        return false;
    }
    if (!takeLock(path))
        return false;
    // O_NOCTTY keeps the port from becoming the process's controlling terminal, and O_NONBLOCK
    // keeps the open from waiting for a carrier signal.
    descriptor =
        ::open(QFile::encodeName(location).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        // Recorded before releaseLock(), whose system calls may overwrite errno.
        fail(errorOf(errno), errno);
        releaseLock();
        return false;
    }
    if (!configure()) {
        ::close(descriptor);
        // Not left to close(), which would write back the settings in before, though configure()
        // may have failed ahead of filling them.
        descriptor = -1;
        releaseLock();
        return false;
    }
    return true;
}

// The settings QSerialPort gives a port opened with its defaults.
bool RawSerialLine::configure()
{
    // Not every line can be held exclusively; the open goes on, as Qt's does.
    if (::ioctl(descriptor, TIOCEXCL) == -1)
        fail(errorOf(errno), errno);
    termios settings{};
    if (::tcgetattr(descriptor, &settings) == -1) {
        fail(errorOf(errno), errno);
        return false;
    }
    // What close() puts back, so it has to be copied before the first change.
    before = settings;
    ::cfmakeraw(&settings);
    // CREAD turns the receiver on; CLOCAL ignores the modem control lines, so a device without
    // carrier detect still works.
    settings.c_cflag |= CREAD | CLOCAL;
    // With both at 0 a read returns at once with what is there; waiting is left to poll().
    settings.c_cc[VTIME] = 0;
    settings.c_cc[VMIN] = 0;
    // CSIZE is a mask of several bits and must be cleared before CS8 is set. The result is 8 data
    // bits, no parity, one stop bit and no flow control.
    settings.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    settings.c_cflag |= CS8;
    settings.c_iflag &= ~(PARMRK | INPCK | IXON | IXOFF | IXANY);
    settings.c_iflag |= IGNPAR;
    ::cfsetispeed(&settings, B9600);
    ::cfsetospeed(&settings, B9600);
    if (::tcsetattr(descriptor, TCSANOW, &settings) == -1) {
        fail(errorOf(errno), errno);
        return false;
    }
    return true;
}

// Can be called at any time, even twice: each part checks whether it has something to give back.
// The device goes before the lock, so nobody is told that the port is free while it is still open
// here.
void RawSerialLine::close()
{
    buffered.clear();
    if (descriptor >= 0) {
        ::tcsetattr(descriptor, TCSANOW, &before);
        ::ioctl(descriptor, TIOCNXCL);
        ::close(descriptor);
        descriptor = -1;
    }
    releaseLock();
}

bool RawSerialLine::write(const QByteArray &bytes, int ms)
{
    // Refused without setting an error, so code and text still tell of whatever failed before.
    if (descriptor < 0 || bytes.isEmpty())
        return false;
    // One limit for the whole array, not for each piece. On failure some bytes may already have
    // gone out, and their number is not reported.
    const QDeadlineTimer until(qMax(0, ms));
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote =
            ::write(descriptor, bytes.constData() + done, size_t(bytes.size() - done));
        if (wrote > 0) {
            done += wrote;
            continue;
        }
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote < 0 && errno != EAGAIN) {
            fail(errorOf(errno), errno);
            return false;
        }
        short revents = 0;
        // Reached when the output queue is full. With 100 bytes to send and 60 accepted, done is
        // 60 and the next round offers the other 40.
        if (!await(descriptor, POLLOUT, int(until.remainingTime()), &revents)) {
            if (errno == 0)
                failWith(QSerialPort::TimeoutError, QSerialPort::tr("Operation timed out"));
            else
                fail(errorOf(errno), errno);
            return false;
        }
    }
    return true;
}

// Waits for new bytes from the device, even if buffered still holds some, and makes one read of at
// most 4096; what is left over is there for the next call.
bool RawSerialLine::waitForReadyRead(int ms)
{
    if (descriptor < 0) {
        failWith(QSerialPort::NotOpenError, QSerialPort::tr("Device is not open"));
        return false;
    }
    short revents = 0;
    if (!await(descriptor, POLLIN, ms, &revents)) {
        if (errno == 0)
            failWith(QSerialPort::TimeoutError, QSerialPort::tr("Operation timed out"));
        else
            fail(errorOf(errno), errno);
        return false;
    }
    char chunk[4096];
    const ssize_t got = ::read(descriptor, chunk, sizeof chunk);
    if (got > 0) {
        buffered.append(chunk, int(got));
        return true;
    }
    // Ready, but nothing to read: the device has gone (EIO), or hung up.
    if (got == 0 || errno != EAGAIN)
        fail(QSerialPort::ResourceError, got == 0 ? EIO : errno);
    else
        failWith(QSerialPort::TimeoutError, QSerialPort::tr("Operation timed out"));
    return false;
}

// Takes from the front of the buffer: with 10 bytes held and maxBytes 4, it returns the first 4
// and keeps 6. An empty result just means that nothing is buffered.
QByteArray RawSerialLine::read(qint64 maxBytes)
{
    const QByteArray taken = buffered.left(int(qMin<qint64>(maxBytes, buffered.size())));
    buffered.remove(0, taken.size());
    return taken;
}

// Input waits in two places, the buffer here and the kernel's queue; clearing one alone would let
// old bytes turn up in a later answer.
void RawSerialLine::discardInput()
{
    buffered.clear();
    if (descriptor >= 0)
        ::tcflush(descriptor, TCIFLUSH);
}

// Drops what the kernel has accepted but not yet sent, so bytes that write() reported as written
// may never leave.
void RawSerialLine::discardOutput()
{
    if (descriptor >= 0)
        ::tcflush(descriptor, TCOFLUSH);
}
