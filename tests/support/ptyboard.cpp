/*
 * Opens a pseudo-terminal pair and acts as the device on its master side. A socket notifier calls
 * readMaster() when bytes arrive, which cuts them into requests, records each one and sends what
 * the reply function returns. This needs a running event loop in the board's thread.
 */
#include "ptyboard.h"

#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

PtyBoard::PtyBoard(QObject *parent) : QObject(parent)
{
    clock.start();
    replyFor = [](const QByteArray &) { return QByteArrayLiteral("~A"); };

    char name[256] = {};
    termios raw{};
    // Raw mode stops the terminal layer from echoing bytes, translating line ends or holding input
    // back until a newline.
    cfmakeraw(&raw);
    if (openpty(&masterFd, &slaveFd, name, &raw, nullptr) != 0) {
        masterFd = slaveFd = -1;
        return;
    }
    slavePath = QString::fromLocal8Bit(name);
    // readMaster() reads until nothing is left; on a blocking descriptor that last read would hang
    // the test.
    fcntl(masterFd, F_SETFL, fcntl(masterFd, F_GETFL) | O_NONBLOCK);
    // Child processes must not inherit either end, or the terminal would stay open after hangUp().
    fcntl(masterFd, F_SETFD, FD_CLOEXEC);
    fcntl(slaveFd, F_SETFD, FD_CLOEXEC);
    notifier = new QSocketNotifier(masterFd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &PtyBoard::readMaster);
}

void PtyBoard::hangUp()
{
    // The notifier goes first, so it never watches a closed descriptor.
    delete notifier;
    notifier = nullptr;
    if (masterFd >= 0)
        ::close(masterFd);
    if (slaveFd >= 0)
        ::close(slaveFd);
    masterFd = slaveFd = -1;
}

PtyBoard::~PtyBoard()
{
    delete notifier;
    if (masterFd >= 0)
        ::close(masterFd);
    if (slaveFd >= 0)
        ::close(slaveFd);
}

void PtyBoard::setReply(std::function<QByteArray(const QByteArray &)> reply)
{
    replyFor = std::move(reply);
}

void PtyBoard::send(const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(masterFd, bytes.constData() + done, size_t(bytes.size() - done));
        // A full buffer or an interrupting signal is retried at once; any other error drops the
        // rest.
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return;
        if (n > 0)
            done += n;
    }
}

QList<QByteArray> PtyBoard::requestBytes() const
{
    QList<QByteArray> list;
    for (const Request &r : parsed)
        list.append(r.bytes);
    return list;
}

void PtyBoard::clear()
{
    rawReceived.clear();
    partial.clear();
    parsed.clear();
}

int PtyBoard::programOpenCount() const
{
    const QFileInfo slave(slavePath);
    int count = 0;
    const QFileInfoList fds = QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System);
    for (const QFileInfo &fd : fds) {
        if (fd.symLinkTarget() == slave.absoluteFilePath())
            ++count;
    }
    // Takes off the board's own slaveFd: two links found means the program holds one.
    return count - 1;
}

static int requestLength(char letter)
{
    switch (letter) {
    case 'W':
    case 'S':
    case 'R':
    case 'T':
    case 'P':
        return 3;
    default:
        return 2;
    }
}

void PtyBoard::readMaster()
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(masterFd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        rawReceived.append(buffer, int(n));
        partial.append(buffer, int(n));
    }
    // Requests carry no delimiter: "~", a letter, and a digit for some letters.
    for (;;) {
        // Bytes before "~" are dropped and an incomplete request waits: "xx~W" becomes "~W", and a
        // following "1" completes "~W1".
        const int start = partial.indexOf('~');
        if (start < 0) {
            partial.clear();
            return;
        }
        partial.remove(0, start);
        if (partial.size() < 2 || partial.size() < requestLength(partial.at(1)))
            return;
        const QByteArray request = partial.left(requestLength(partial.at(1)));
        // Removed and recorded before the signal, so a slot already finds the request in
        // requests().
        partial.remove(0, request.size());
        parsed.append({request, clock.elapsed()});
        emit requestReceived(request);
        const QByteArray answer = replyFor ? replyFor(request) : QByteArray();
        if (!answer.isEmpty())
            send(answer);
    }
}
