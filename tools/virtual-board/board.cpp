/*
 * Cuts requests out of a byte stream, applies them to the board's state and runs the watchdog
 * countdown. feed() buffers bytes and passes each complete request to handle(), which updates the
 * state and appends log lines and replies to the caller's list. Bytes that fit no request gather
 * in junk_ and are logged before the next request, so the list keeps stream order. Requests move
 * the deadline that tick() later checks.
 */
#include "board.h"

namespace vboard
{

namespace
{

bool knownLetter(char c)
{
    switch (c) {
    case 'U':
    case 'W':
    case 'S':
    case 'R':
    case 'T':
    case 'P':
    case 'I':
        return true;
    default:
        return false;
    }
}

// Must agree with validDigit(): a letter listed here without a case there would have every request
// rejected.
bool needsDigit(char letter)
{
    return letter == 'W' || letter == 'S' || letter == 'R' || letter == 'T' || letter == 'P';
}

bool validDigit(char letter, char d)
{
    switch (letter) {
    case 'W':
        return d >= '1' && d <= '9';
    case 'S':
    case 'R':
        return d == '3' || d == '4';
    case 'T':
        return d == '1' || d == '2';
    case 'P':
        return d == '0' || d == '1';
    default:
        return false;
    }
}

} // namespace

std::string toHex(std::string_view bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    s.reserve(bytes.size() * 2);
    // Unsigned, because a negative plain char would give a negative index into digits.
    for (unsigned char c : bytes) {
        s += digits[c >> 4];
        s += digits[c & 0x0f];
    }
    return s;
}

// Out-of-range arguments are replaced, not reported: period 12 becomes 5 and minuteMs 0 becomes 1.
// periodMs() is therefore at least 1.
Board::Board(int periodMin, std::int64_t minuteMs, std::int64_t nowMs)
    : minuteMs_(minuteMs > 0 ? minuteMs : 1),
      period_(periodMin >= 1 && periodMin <= 9 ? periodMin : kDefaultPeriodMin)
{
    restartCountdown(nowMs);
}

void Board::restartCountdown(std::int64_t nowMs)
{
    lastRestart_ = nowMs;
    deadline_ = nowMs + periodMs();
}

void Board::flushJunk(Items &out)
{
    if (junk_.empty())
        return;
    out.push_back({Item::Log, "UNKNOWN bytes=" + toHex(junk_)});
    junk_.clear();
}

void Board::resetParser(Items &out)
{
    junk_ += pending_;
    pending_.clear();
    flushJunk(out);
}

void Board::feed(std::string_view data, std::int64_t nowMs, Items &out)
{
    pending_.append(data.data(), data.size());
    // An alias of pending_, which must stay unchanged during the loop because i and the views
    // given to handle() refer to it.
    const std::string &b = pending_;
    std::size_t i = 0;
    while (i < b.size()) {
        if (b[i] != '~') { // not the start of a request: skip it
            junk_ += b[i++];
            continue;
        }
        if (i + 1 >= b.size())
            break; // wait for the command letter
        const char letter = b[i + 1];
        if (!knownLetter(letter)) {
            junk_ += b[i++]; // drop only the '~'; the letter may itself be a '~'
            continue;
        }
        if (!needsDigit(letter)) {
            flushJunk(out);
            handle(letter, 0, std::string_view(b).substr(i, 2), nowMs, out);
            i += 2;
            continue;
        }
        if (i + 2 >= b.size())
            break; // wait for the digit
        const char digit = b[i + 2];
        // "~W~U" logs 7e57 as unknown and still finds "~U".
        if (!validDigit(letter, digit)) {
            junk_.append(b, i, 2); // drop "~X"; the digit may start the next request
            i += 2;
            continue;
        }
        flushJunk(out);
        handle(letter, digit, std::string_view(b).substr(i, 3), nowMs, out);
        i += 3;
    }
    flushJunk(out); // everything skipped so far is definitely not a request
    // Keeps only an unfinished request: "x~W" leaves i at 1, so "~W" waits for its digit.
    pending_.erase(0, i);
}

void Board::handle(char letter, char digit, std::string_view raw, std::int64_t nowMs, Items &out)
{
    out.push_back({Item::Log, "RX req=\"" + std::string(raw) + "\" bytes=" + toHex(raw)});
    switch (letter) {
    case 'U':
        ++heartbeats_;
        restartCountdown(nowMs);
        break;
    case 'W':
        // feed() has already checked the digit, so the result is 1 to 9.
        period_ = digit - '0';
        restartCountdown(nowMs);
        out.push_back({Item::Log, "STATE period=" + std::to_string(period_)});
        break;
    case 'S':
    case 'R': {
        const bool level = letter == 'S';
        (digit == '3' ? ch3_ : ch4_) = level;
        out.push_back({Item::Log, std::string("STATE ch") + digit + "=" + (level ? "1" : "0")});
        break;
    }
    case 'T':
        out.push_back(
            {Item::Log, std::string("SELFTEST kind=") + (digit == '1' ? "reset" : "power")});
        break;
    case 'P':
        paused_ = digit == '1';
        if (!paused_)
            restartCountdown(nowMs); // resuming starts a fresh countdown
        out.push_back({Item::Log, std::string("STATE paused=") + (paused_ ? "1" : "0")});
        break;
    case 'I':
        out.push_back({Item::Reply, "~I" + std::string(kFirmware), std::string(raw)});
        // Returns early so that this request gets its own reply and not "~A" as well.
        return;
    }
    out.push_back({Item::Reply, "~A", std::string(raw)});
}

void Board::tick(std::int64_t nowMs, Items &out)
{
    if (paused_ || nowMs < deadline_)
        return;
    ++expiries_;
    out.push_back({Item::Log, "EXPIRY period=" + std::to_string(period_) + " count=" +
                                  std::to_string(expiries_) + " due=" + std::to_string(deadline_) +
                                  " since_ms=" + std::to_string(nowMs - lastRestart_)});
    // A real board would reset the PC now; it then starts counting again.
    const std::int64_t next = deadline_ + periodMs();
    lastRestart_ = deadline_;
    // Counting from the old deadline keeps late calls from drifting: with a period of 300000, a
    // tick at 300020 sets 600000. If that has passed too, say at 700000, the countdown restarts
    // from now, giving 1000000, and the missed periods add no further expiries.
    deadline_ = next > nowMs ? next : nowMs + periodMs();
    if (deadline_ != next)
        lastRestart_ = nowMs;
}

} // namespace vboard
