// Protocol parser and state of the virtual watchdog board (plain C++17, no I/O).
//
// The I/O side (main.cpp) feeds received bytes into Board::feed() and calls
// Board::tick() from its loop; the board answers with an ordered list of
// Items: log events (without timestamps) and replies to send to the monitor.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vboard
{

// Exactly 16 characters, sent after "~I".
inline constexpr std::string_view kFirmware = "TVB-virtual-1.00";
static_assert(kFirmware.size() == 16, "firmware version must be 16 characters");

inline constexpr int kDefaultPeriodMin = 5;

struct Item {
    enum Kind { Log, Reply };
    Kind kind;
    std::string text;         // Log: "EVENT key=value ..."; Reply: raw bytes to send
    std::string request = {}; // Reply: the request it answers ("~I")
};
using Items = std::vector<Item>;

// Lower-case hex of all bytes, no separators ("7e55").
std::string toHex(std::string_view bytes);

class Board
{
public:
    // nowMs: a monotonic millisecond clock, the same one later passed to feed()/tick().
    Board(int periodMin, std::int64_t minuteMs, std::int64_t nowMs);

    // Parses a chunk of the received byte stream. Incomplete requests at the
    // end are kept until the next chunk arrives.
    void feed(std::string_view data, std::int64_t nowMs, Items &out);
    // Records watchdog expiries that are due.
    void tick(std::int64_t nowMs, Items &out);
    // Forgets a partially received request (e.g. when the port was closed);
    // the dropped bytes are logged as UNKNOWN.
    void resetParser(Items &out);

    // Monotonic time of the next expiry, or -1 while paused.
    std::int64_t nextDeadline() const { return paused_ ? -1 : deadline_; }

    int period() const { return period_; }
    bool channel3() const { return ch3_; }
    bool channel4() const { return ch4_; }
    bool paused() const { return paused_; }
    int expiries() const { return expiries_; }
    std::int64_t heartbeats() const { return heartbeats_; }

private:
    void handle(char letter, char digit, std::string_view raw, std::int64_t nowMs, Items &out);
    void restartCountdown(std::int64_t nowMs);
    void flushJunk(Items &out);
    std::int64_t periodMs() const { return std::int64_t(period_) * minuteMs_; }

    std::int64_t minuteMs_;
    int period_;
    bool ch3_ = false;
    bool ch4_ = false;
    bool paused_ = false;
    std::int64_t deadline_ = 0;
    std::int64_t lastRestart_ = 0;
    int expiries_ = 0;
    std::int64_t heartbeats_ = 0;

    std::string pending_; // undecided bytes (at most a partial request)
    std::string junk_;    // skipped bytes not yet logged
};

} // namespace vboard
