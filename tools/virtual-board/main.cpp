// tarvelle-virtual-board: plays the Tarvelle USB watchdog board on a pseudo-terminal, so
// Tarvelle Monitor can be demoed and tested end-to-end without hardware.
//
// Output on stdout (flushed after every line):
//   line 1:   the pty slave path alone, e.g. "/dev/pts/5"
//   then:     one line per event:
//               <elapsed_ms> <EVENT> [key=value ...] t=<unix_epoch_ms>
//             <elapsed_ms> counts from program start (monotonic clock); t= is the wall
//             clock in milliseconds since 1970 and is always the LAST field.
//             Values contain no spaces (unless a path given on the command line does);
//             byte strings are lower-case hex without separators; req="..." and
//             reply="..." hold printable ASCII only.
// Events:
//   START path=P link=L|- minute_ms=N period=N silent=0|1 delay_ms=N garbage=0|1
//         flood=0|1 trickle_ms=N trickle_only=REQ|- seed=N firmware=F pid=N
//   PORT state=open|closed          the monitor opened / closed the slave side
//   RX req="~W7" bytes=7e5737       a recognised request
//   UNKNOWN bytes=HEX               bytes skipped by the parser (no answer is sent)
//   TX bytes=HEX reply="~A"         an answer handed to the pty (bytes include --garbage junk)
//   TRICKLE reply="~A" ms=N         (--trickle) filler starts; the answer follows N ms later
//   NOREPLY reply="~A" reason=silent|port_closed   an answer that was not sent
//   STATE period=N | ch3=0|1 | ch4=0|1 | paused=0|1   a setting request was applied
//                                   (one key per line, logged even if the value is unchanged)
//   SELFTEST kind=reset|power
//   EXPIRY period=N count=N due=<elapsed_ms> since_ms=N   no heartbeat within the period:
//                                   a real board would reset the PC now
//   PTY path=P reason=exclusive_lock_left   moved to a new pty, see README.md
//   FLOOD written=N                 (--flood, once a second) total bytes written so far
//   ERROR what=TEXT errno=N
//   STOP reason=SIGINT|SIGTERM|SIGHUP expiries=N heartbeats=N
//
// Board behaviour: the watchdog period starts at 5 minutes (--period), channels 3 and 4 at 0,
// the timer running; the countdown starts at program start. "~U" and "~W n" restart it,
// "~P1" stops it, "~P0" restarts it from the full period. When it runs out, EXPIRY is logged
// (a real board would reset the PC) and a new countdown of one period starts at once.
// See README.md for the options and an example.

#include "board.h"

#include <pty.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <poll.h>
#include <random>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace
{

using vboard::Item;
using vboard::Items;

constexpr int kClosedPollMs = 10; // probe interval while the monitor has the port closed
constexpr std::size_t kFloodChunk = 512;
// Filler pace for --trickle: well inside the monitor's 10 ms quiet gap, so it
// keeps reading one long reply.
constexpr std::int64_t kTrickleGapMs = 3;

const char kUsage[] =
    "Usage: tarvelle-virtual-board [options]\n"
    "Plays the Tarvelle USB watchdog board on a pseudo-terminal. The first line of\n"
    "stdout is the pty slave path; one log line per event follows.\n"
    "\n"
    "  --link PATH     also make PATH a symlink to the pty slave (removed on exit;\n"
    "                  an existing symlink is replaced, any other file is refused)\n"
    "  --period N      initial watchdog period in minutes, 1..9 (default 5)\n"
    "  --minute-ms N   length of one watchdog minute in ms (default 60000)\n"
    "  --log FILE      also write the log lines to FILE\n"
    "  --silent        never answer (requests are still parsed and logged)\n"
    "  --delay MS      answer MS ms late, 0..600000 (default 0)\n"
    "  --garbage       wrap every answer in random junk (zero bytes, invalid UTF-8)\n"
    "  --flood         write random junk continuously while the port is open\n"
    "  --trickle MS    let each answer take MS ms: spaces, one every 3 ms, then\n"
    "                  the answer (0..600000, default 0)\n"
    "  --trickle-only REQ  trickle only the answers to REQ (e.g. ~I)\n"
    "  --seed N        seed for the --garbage/--flood junk (default: time based)\n"
    "  -h, --help      show this help\n";

struct Options {
    std::string link;
    std::string logFile;
    std::int64_t minuteMs = 60000;
    int period = vboard::kDefaultPeriodMin;
    std::int64_t delayMs = 0;
    std::int64_t trickleMs = 0;
    std::string trickleOnly; // empty: every answer
    bool silent = false;
    bool garbage = false;
    bool flood = false;
    bool seedSet = false;
    std::uint32_t seed = 0;
};

[[noreturn]] void usageError(const std::string &msg)
{
    std::fprintf(stderr, "tarvelle-virtual-board: %s\n\n%s", msg.c_str(), kUsage);
    std::exit(2);
}

std::int64_t parseInt(const std::string &opt, const std::string &text, std::int64_t lo,
                      std::int64_t hi)
{
    errno = 0;
    char *end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || v < lo || v > hi)
        usageError(opt + " expects a number in " + std::to_string(lo) + ".." + std::to_string(hi) +
                   ", got '" + text + "'");
    return v;
}

Options parseOptions(int argc, char **argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool hasValue = false;
        if (arg.rfind("--", 0) == 0) {
            const auto eq = arg.find('=');
            if (eq != std::string::npos) {
                value = arg.substr(eq + 1);
                arg.resize(eq);
                hasValue = true;
            }
        }
        auto takeValue = [&]() -> std::string {
            if (hasValue)
                return value;
            if (i + 1 >= argc)
                usageError(arg + " needs a value");
            return argv[++i];
        };
        auto noValue = [&]() {
            if (hasValue)
                usageError(arg + " takes no value");
        };
        if (arg == "-h" || arg == "--help") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else if (arg == "--link") {
            o.link = takeValue();
            if (o.link.empty())
                usageError("--link needs a non-empty path");
        } else if (arg == "--log") {
            o.logFile = takeValue();
            if (o.logFile.empty())
                usageError("--log needs a non-empty path");
        } else if (arg == "--period") {
            o.period = int(parseInt(arg, takeValue(), 1, 9));
        } else if (arg == "--minute-ms") {
            o.minuteMs = parseInt(arg, takeValue(), 1, 24LL * 3600 * 1000);
        } else if (arg == "--delay") {
            o.delayMs = parseInt(arg, takeValue(), 0, 600000);
        } else if (arg == "--trickle") {
            o.trickleMs = parseInt(arg, takeValue(), 0, 600000);
        } else if (arg == "--trickle-only") {
            o.trickleOnly = takeValue();
            if (o.trickleOnly.empty())
                usageError("--trickle-only needs a request, e.g. ~I");
        } else if (arg == "--seed") {
            o.seed = std::uint32_t(parseInt(arg, takeValue(), 0, UINT32_MAX));
            o.seedSet = true;
        } else if (arg == "--silent") {
            noValue();
            o.silent = true;
        } else if (arg == "--garbage") {
            noValue();
            o.garbage = true;
        } else if (arg == "--flood") {
            noValue();
            o.flood = true;
        } else {
            usageError("unknown argument '" + std::string(argv[i]) + "'");
        }
    }
    return o;
}

// ---- signals (self-pipe) -------------------------------------------------------------

int g_sigPipe[2] = {-1, -1};

extern "C" void onSignal(int sig)
{
    const int saved = errno;
    const unsigned char c = static_cast<unsigned char>(sig);
    if (write(g_sigPipe[1], &c, 1) < 0) {
        // nothing sensible to do in a signal handler
    }
    errno = saved;
}

const char *signalName(int sig)
{
    switch (sig) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "signal";
    }
}

// ---- output --------------------------------------------------------------------------

void writeAll(int fd, const std::string &s)
{
    std::size_t done = 0;
    while (done < s.size()) {
        const ssize_t n = write(fd, s.data() + done, s.size() - done);
        if (n > 0)
            done += std::size_t(n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            return; // e.g. EPIPE when nobody reads stdout any more: keep running
    }
}

class Logger
{
public:
    explicit Logger(std::chrono::steady_clock::time_point start) : start_(start) {}
    ~Logger()
    {
        if (file_)
            std::fclose(file_);
    }
    bool openFile(const std::string &path)
    {
        file_ = std::fopen(path.c_str(), "w");
        return file_ != nullptr;
    }
    std::int64_t elapsed() const
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now() - start_)
            .count();
    }
    void line(const std::string &event)
    {
        const auto epochMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
        const std::string s =
            std::to_string(elapsed()) + " " + event + " t=" + std::to_string(epochMs) + "\n";
        writeAll(STDOUT_FILENO, s);
        if (file_) {
            std::fputs(s.c_str(), file_);
            std::fflush(file_);
        }
    }

private:
    std::chrono::steady_clock::time_point start_;
    std::FILE *file_ = nullptr;
};

// ---- pty -----------------------------------------------------------------------------

// Opens a pty in raw mode (no echo, no line discipline touching the bytes). The setting stays
// with the pty while we hold the master, whoever opens the slave later. Our own slave fd is
// closed again: the master then reports POLLHUP (and read() gives EIO) whenever nobody has
// the slave open, which is how we notice the monitor opening and closing the port.
bool openRawPty(int &master, std::string &slavePath)
{
    int slave = -1;
    char name[PATH_MAX] = {};
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0)
        return false;
    termios tio;
    if (tcgetattr(slave, &tio) == 0) {
        cfmakeraw(&tio);
        tcsetattr(slave, TCSANOW, &tio);
    }
    close(slave);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    fcntl(master, F_SETFD, FD_CLOEXEC);
    slavePath = name;
    return true;
}

bool slaveClosed(int master)
{
    pollfd p = {master, POLLIN, 0};
    return poll(&p, 1, 0) >= 0 && (p.revents & POLLHUP);
}

// ---- link ----------------------------------------------------------------------------

bool createLink(const std::string &link, const std::string &target, std::string &err)
{
    struct stat st;
    if (lstat(link.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            err = "refusing to replace '" + link + "': it exists and is not a symlink";
            return false;
        }
    } else if (errno != ENOENT) {
        err = "cannot inspect '" + link + "': " + std::strerror(errno);
        return false;
    }
    // Create under a temporary name and rename over PATH, so a stale link is replaced atomically.
    const std::string tmp = link + ".tmp." + std::to_string(getpid());
    unlink(tmp.c_str());
    if (symlink(target.c_str(), tmp.c_str()) != 0) {
        err = "cannot create symlink '" + tmp + "': " + std::strerror(errno);
        return false;
    }
    if (rename(tmp.c_str(), link.c_str()) != 0) {
        err = "cannot rename '" + tmp + "' to '" + link + "': " + std::strerror(errno);
        unlink(tmp.c_str());
        return false;
    }
    return true;
}

// Removes the link only while it still points to our pty (another instance may own it now).
void removeLink(const std::string &link, const std::string &target)
{
    char buf[PATH_MAX];
    const ssize_t n = readlink(link.c_str(), buf, sizeof buf - 1);
    if (n < 0)
        return;
    if (std::string(buf, std::size_t(n)) == target)
        unlink(link.c_str());
}

// ---- the board on a pty ----------------------------------------------------------------

class VirtualBoard
{
public:
    VirtualBoard(const Options &opt, int master, std::string slavePath, Logger &log)
        : opt_(opt), master_(master), slavePath_(std::move(slavePath)), log_(log),
          board_(opt.period, opt.minuteMs, log.elapsed()), rng_(opt.seed)
    {
    }

    // Runs until a signal arrives; returns the signal number.
    int run();
    const vboard::Board &board() const { return board_; }
    const std::string &slavePath() const { return slavePath_; }
    int master() const { return master_; }

private:
    void process(Items &items);
    void reply(const std::string &text, const std::string &request);
    void deliver(const std::string &text, const std::string &request);
    void send(const std::string &text);
    std::int64_t serviceTrickles(std::int64_t now);
    void readAvailable();
    void writePending();
    void portOpened();
    void portClosed();
    void replacePty();
    std::string junk(std::size_t maxPieces);

    const Options &opt_;
    int master_;
    std::string slavePath_;
    Logger &log_;
    vboard::Board board_;
    std::mt19937 rng_;

    bool portOpen_ = false;
    std::string out_; // bytes waiting for the pty
    struct Delayed {
        std::int64_t due;
        std::string text;
        std::string request;
    };
    std::deque<Delayed> delayed_; // for --delay
    // Answers in order behind a trickle; durationMs 0 for those not trickled.
    struct Trickle {
        std::string text;
        std::int64_t durationMs;
        std::int64_t endMs = -1; // set when it reaches the front
    };
    std::deque<Trickle> trickles_;
    std::int64_t nextFillerMs_ = 0;
    std::uint64_t written_ = 0;
    std::int64_t nextFloodLog_ = 0;
};

void VirtualBoard::process(Items &items)
{
    for (const Item &it : items) {
        if (it.kind == Item::Log)
            log_.line(it.text);
        else
            reply(it.text, it.request);
    }
    items.clear();
}

void VirtualBoard::reply(const std::string &text, const std::string &request)
{
    if (opt_.silent) {
        log_.line("NOREPLY reply=\"" + text + "\" reason=silent");
        return;
    }
    if (opt_.delayMs > 0) {
        delayed_.push_back({log_.elapsed() + opt_.delayMs, text, request});
        return;
    }
    deliver(text, request);
}

// Random junk: zero bytes, 0xff, invalid UTF-8 sequences and random bytes (never '~').
std::string VirtualBoard::junk(std::size_t maxPieces)
{
    static const char *const pieces[] = {
        "\x00", "\xff", "\xc3\x28", "\xe2\x28\xa1", "\xf0\x90\x28\xbc", "\xc0\xaf", "\x80"};
    static const std::size_t lengths[] = {1, 1, 2, 3, 4, 2, 1};
    const std::size_t n = std::uniform_int_distribution<std::size_t>(1, maxPieces)(rng_);
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t k = std::uniform_int_distribution<std::size_t>(0, 8)(rng_);
        if (k < 7) {
            s.append(pieces[k], lengths[k]);
        } else {
            char c;
            do
                c = char(std::uniform_int_distribution<int>(0, 255)(rng_));
            while (c == '~');
            s += c;
        }
    }
    return s;
}

void VirtualBoard::deliver(const std::string &text, const std::string &request)
{
    if (!portOpen_) {
        log_.line("NOREPLY reply=\"" + text + "\" reason=port_closed");
        return;
    }
    const bool trickled =
        opt_.trickleMs > 0 && (opt_.trickleOnly.empty() || opt_.trickleOnly == request);
    if (trickled || !trickles_.empty()) {
        trickles_.push_back({text, trickled ? opt_.trickleMs : 0});
        serviceTrickles(log_.elapsed());
        return;
    }
    send(text);
}

// Sends the trickles that are due, in order, and filler for the one under
// way; returns when it next needs a turn (-1: never).
std::int64_t VirtualBoard::serviceTrickles(std::int64_t now)
{
    while (!trickles_.empty()) {
        Trickle &t = trickles_.front();
        if (t.endMs < 0) {
            t.endMs = now + t.durationMs;
            nextFillerMs_ = now;
            if (t.durationMs > 0)
                log_.line("TRICKLE reply=\"" + t.text + "\" ms=" + std::to_string(t.durationMs));
        }
        if (now >= t.endMs) {
            const std::string text = t.text;
            trickles_.pop_front();
            send(text);
            continue;
        }
        if (now >= nextFillerMs_) {
            out_ += ' ';
            writePending();
            nextFillerMs_ = now + kTrickleGapMs;
        }
        return std::min(nextFillerMs_, t.endMs);
    }
    return -1;
}

void VirtualBoard::send(const std::string &text)
{
    const std::string bytes = opt_.garbage ? junk(6) + text + junk(6) : text;
    out_ += bytes;
    log_.line("TX bytes=" + vboard::toHex(bytes) + " reply=\"" + text + "\"");
    writePending();
}

void VirtualBoard::writePending()
{
    while (portOpen_) {
        if (out_.empty()) {
            if (!opt_.flood)
                return;
            std::uniform_int_distribution<int> byte(0, 255);
            for (std::size_t i = 0; i < kFloodChunk; ++i)
                out_ += char(byte(rng_));
        }
        const ssize_t n = write(master_, out_.data(), out_.size());
        if (n > 0) {
            out_.erase(0, std::size_t(n));
            written_ += std::uint64_t(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return; // EAGAIN: wait for POLLOUT; EIO: the read side notices the close
        }
    }
}

void VirtualBoard::readAvailable()
{
    char buf[4096];
    Items items;
    for (;;) {
        const ssize_t n = read(master_, buf, sizeof buf);
        if (n > 0) {
            board_.feed(std::string_view(buf, std::size_t(n)), log_.elapsed(), items);
            process(items);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
            return;
        // EIO (or 0): the monitor closed the slave. Not the end: it may reopen it later.
        portClosed();
        return;
    }
}

void VirtualBoard::portOpened()
{
    portOpen_ = true;
    log_.line("PORT state=open");
}

void VirtualBoard::portClosed()
{
    if (!portOpen_)
        return;
    portOpen_ = false;
    log_.line("PORT state=closed");
    Items items;
    board_.resetParser(items);
    process(items);
    out_.clear();
    for (const auto &d : delayed_)
        log_.line("NOREPLY reply=\"" + d.text + "\" reason=port_closed");
    delayed_.clear();
    for (const auto &t : trickles_)
        log_.line("NOREPLY reply=\"" + t.text + "\" reason=port_closed");
    trickles_.clear();
    // Answers the monitor did not read would otherwise greet the next opener: drop them.
    // Also clear an exclusive-use flag (TIOCEXCL, set by QSerialPort) that a crashed opener
    // left behind: on a pty it outlives the close, unlike on a real serial device.
    const int fd = open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        tcflush(fd, TCIFLUSH);
        ioctl(fd, TIOCNXCL);
        close(fd);
    } else if (errno == EBUSY && slaveClosed(master_)) {
        // Nobody has the slave open, yet it is locked for exclusive use, and only root may
        // open it now. Start afresh on a new pty (the --link follows it).
        replacePty();
    }
}

void VirtualBoard::replacePty()
{
    int master = -1;
    std::string path;
    if (!openRawPty(master, path)) {
        log_.line("ERROR what=openpty errno=" + std::to_string(errno));
        return;
    }
    if (!opt_.link.empty()) {
        std::string err;
        if (!createLink(opt_.link, path, err)) {
            log_.line("ERROR what=link errno=" + std::to_string(errno));
            close(master);
            return;
        }
    }
    close(master_);
    master_ = master;
    slavePath_ = path;
    log_.line("PTY path=" + path + " reason=exclusive_lock_left");
}

int VirtualBoard::run()
{
    Items items;
    for (;;) {
        std::int64_t now = log_.elapsed();

        board_.tick(now, items);
        process(items);
        while (!delayed_.empty() && delayed_.front().due <= now) {
            const Delayed d = delayed_.front();
            delayed_.pop_front();
            deliver(d.text, d.request);
        }
        const std::int64_t trickleTurn = serviceTrickles(now);
        if (opt_.flood && now >= nextFloodLog_) {
            if (nextFloodLog_ > 0)
                log_.line("FLOOD written=" + std::to_string(written_));
            nextFloodLog_ = now + 1000;
        }

        std::int64_t timeout = -1;
        auto until = [&](std::int64_t when) {
            if (when < 0)
                return;
            const std::int64_t d = when > now ? when - now : 0;
            if (timeout < 0 || d < timeout)
                timeout = d;
        };
        until(board_.nextDeadline());
        if (!delayed_.empty())
            until(delayed_.front().due);
        until(trickleTurn);
        if (opt_.flood)
            until(nextFloodLog_);
        if (!portOpen_)
            until(now + kClosedPollMs);
        if (timeout > INT_MAX)
            timeout = INT_MAX;

        pollfd fds[2] = {{g_sigPipe[0], POLLIN, 0}, {master_, POLLIN, 0}};
        if (!out_.empty() || opt_.flood)
            fds[1].events |= POLLOUT;
        // While the slave is closed the master reports POLLHUP permanently; do not spin on it.
        const nfds_t nfds = portOpen_ ? 2 : 1;
        if (poll(fds, nfds, int(timeout)) < 0) {
            if (errno == EINTR)
                continue;
            log_.line("ERROR what=poll errno=" + std::to_string(errno));
            usleep(kClosedPollMs * 1000);
            continue;
        }
        if (fds[0].revents & POLLIN) {
            unsigned char sig = 0;
            if (read(g_sigPipe[0], &sig, 1) == 1)
                return sig;
        }
        if (!portOpen_) {
            if (slaveClosed(master_))
                continue;
            portOpened();
            fds[1].revents = POLLIN | POLLOUT; // just try: read/write give EAGAIN if not ready
        }
        if (fds[1].revents & (POLLIN | POLLHUP | POLLERR))
            readAvailable();
        if (portOpen_ && (fds[1].revents & POLLHUP) && slaveClosed(master_))
            portClosed(); // in case read() did not report EIO: never spin on POLLHUP
        if (portOpen_ && (fds[1].revents & POLLOUT))
            writePending();
    }
}

} // namespace

int main(int argc, char **argv)
{
    const auto start = std::chrono::steady_clock::now();
    // Make sure fds 0..2 exist, so the pty master can never become "stdout".
    for (int fd = 0; fd <= 2; ++fd)
        if (fcntl(fd, F_GETFD) == -1 && open("/dev/null", O_RDWR) != fd)
            return 1;
    Options opt = parseOptions(argc, argv);
    if (!opt.seedSet)
        opt.seed =
            std::uint32_t(std::random_device{}() ^ std::uint32_t(start.time_since_epoch().count()));

    if (pipe2(g_sigPipe, O_NONBLOCK | O_CLOEXEC) != 0) {
        std::perror("tarvelle-virtual-board: pipe2");
        return 1;
    }
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        sigaction(sig, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);

    int master = -1;
    std::string slavePath;
    if (!openRawPty(master, slavePath)) {
        std::perror("tarvelle-virtual-board: openpty");
        return 1;
    }

    if (!opt.link.empty()) {
        std::string err;
        if (!createLink(opt.link, slavePath, err)) {
            std::fprintf(stderr, "tarvelle-virtual-board: %s\n", err.c_str());
            return 1;
        }
    }

    Logger log(start);
    if (!opt.logFile.empty() && !log.openFile(opt.logFile)) {
        std::fprintf(stderr, "tarvelle-virtual-board: cannot open log file '%s': %s\n",
                     opt.logFile.c_str(), std::strerror(errno));
        if (!opt.link.empty())
            removeLink(opt.link, slavePath);
        return 1;
    }

    writeAll(STDOUT_FILENO, slavePath + "\n");
    log.line("START path=" + slavePath + " link=" + (opt.link.empty() ? "-" : opt.link) +
             " minute_ms=" + std::to_string(opt.minuteMs) +
             " period=" + std::to_string(opt.period) + " silent=" + (opt.silent ? "1" : "0") +
             " delay_ms=" + std::to_string(opt.delayMs) + " garbage=" + (opt.garbage ? "1" : "0") +
             " flood=" + (opt.flood ? "1" : "0") + " trickle_ms=" + std::to_string(opt.trickleMs) +
             " trickle_only=" + (opt.trickleOnly.empty() ? "-" : opt.trickleOnly) +
             " seed=" + std::to_string(opt.seed) + " firmware=" + std::string(vboard::kFirmware) +
             " pid=" + std::to_string(getpid()));

    VirtualBoard vb(opt, master, slavePath, log);
    const int sig = vb.run();

    // Remove the link before logging STOP: a test that sees STOP may check that it is gone.
    if (!opt.link.empty())
        removeLink(opt.link, vb.slavePath());
    log.line(std::string("STOP reason=") + signalName(sig) +
             " expiries=" + std::to_string(vb.board().expiries()) +
             " heartbeats=" + std::to_string(vb.board().heartbeats()));
    close(vb.master());
    return 0;
}
