#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QMetaType>
#include <QString>

// The control endpoint's wire format, shared by the owner's server and its
// clients (docs/control-protocol.md): one JSON object per line, UTF-8, ended
// by "\n". The owner greets first with its protocol version.
class ControlProtocol
{
public:
    // The version the greeting names, which every client reads first; the
    // greeting lists the later ones the owner also speaks ("protocols"), and a
    // client's hello names the one it speaks. Version 2 adds the
    // applications' requests (app-register, app-kick...), version 3 the
    // checks' (check-put, check-remove, check-test).
    static constexpr int version = 1;
    static constexpr int latestVersion = 3;
    static constexpr int checksVersion = 3;
    static constexpr bool isSpoken(int number)
    {
        return number >= version && number <= latestVersion;
    }
    // A request longer than this is refused; the longest sensible one is a
    // settings change with a list of ping targets.
    static constexpr int maxRequestBytes = 8192;

    enum class PulseWidth { Reset, Power };

    // Error codes of {"type":"error"} replies.
    static const char *const protocolVersionError;
    static const char *const malformedError;
    static const char *const tooLongError;
    static const char *const unknownRequestError;
    static const char *const invalidArgumentError;
    static const char *const notPermittedError;
    static const char *const notSupportedError;
    static const char *const refusedError;
    static const char *const tooManyClientsError;
    static const char *const idleError;
    // Kicks faster than a connection's share.
    static const char *const rateLimitedError;

    // One line: compact JSON and "\n".
    static QByteArray encode(const QJsonObject &message);
    // A line without its "\n" (a trailing "\r" is allowed). False, with the
    // reason, when it is not a JSON object.
    static bool decode(const QByteArray &line, QJsonObject *message, QString *error);

    static QString pulseWidthName(PulseWidth width);
    static bool pulseWidthFromName(const QString &name, PulseWidth *width);
    // The ping rule's words, on the wire and in the settings file: "any"
    // (one target answering passes a check) or "all" (every one must).
    static QString pingRuleName(bool all);
    static bool pingRuleFromName(const QString &name, bool *all);

    // The ranges the wire accepts; the stored settings keep to them too.
    // 3 and 4 are the board's switched channels.
    static constexpr int firstChannel = 3;
    static constexpr int lastChannel = 4;
    // Self test 1 resets, 2 switches the power.
    static constexpr int firstSelfTest = 1;
    static constexpr int lastSelfTest = 2;
    static constexpr int minPeriodMinutes = 1;
    static constexpr int maxPeriodMinutes = 9;
    static constexpr int minPingReplyWaitMs = 50;
    static constexpr int maxPingReplyWaitMs = 1500;
    static constexpr bool isChannel(int channel)
    {
        return channel >= firstChannel && channel <= lastChannel;
    }
    static constexpr bool isSelfTest(int number)
    {
        return number >= firstSelfTest && number <= lastSelfTest;
    }
    static constexpr bool isPeriod(int minutes)
    {
        return minutes >= minPeriodMinutes && minutes <= maxPeriodMinutes;
    }

    // How long each width holds a channel set, in milliseconds: what the
    // board's reset and power buttons need.
    static constexpr int pulseMs(PulseWidth width)
    {
        return width == PulseWidth::Power ? 5000 : 200;
    }
    // The width of a pulse this long; false for a length no width has.
    static bool pulseWidthFromMs(int ms, PulseWidth *width);
    // A JSON number that is an int in this range.
    static bool intIn(const QJsonValue &value, int low, int high, int *result);
};

Q_DECLARE_METATYPE(ControlProtocol::PulseWidth)
