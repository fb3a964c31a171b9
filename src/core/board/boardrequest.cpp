#include "core/board/boardrequest.h"

#include "core/board/replyscanner.h"

#include <QCoreApplication>

int BoardRequest::channel() const
{
    return requestKind == Kind::Set || requestKind == Kind::Release ? value : 0;
}

QByteArray BoardRequest::bytes() const
{
    switch (requestKind) {
    case Kind::None:
        break;
    case Kind::Heartbeat:
        return QByteArrayLiteral("~U");
    case Kind::Period:
        return QByteArrayLiteral("~W") + QByteArray::number(value);
    case Kind::Set:
        return QByteArrayLiteral("~S") + QByteArray::number(value);
    case Kind::Release:
        return QByteArrayLiteral("~R") + QByteArray::number(value);
    case Kind::SelfTestReset:
        return QByteArrayLiteral("~T1");
    case Kind::SelfTestPower:
        return QByteArrayLiteral("~T2");
    case Kind::Pause:
        return QByteArrayLiteral("~P1");
    case Kind::Resume:
        return QByteArrayLiteral("~P0");
    case Kind::FirmwareQuery:
        return QByteArrayLiteral("~I");
    }
    return QByteArray();
}

bool BoardRequest::isWholeAnswer(const QByteArray &reply) const
{
    switch (requestKind) {
    case Kind::None:
        return false;
    case Kind::FirmwareQuery:
        return reply.size() == 2 + ReplyScanner::firmwareVersionLength && reply.startsWith("~I") &&
               !reply.contains('\0');
    default:
        return reply == "~A";
    }
}

BoardRequest BoardRequest::fromBytes(const QByteArray &bytes)
{
    static const Kind plain[] = {Kind::Heartbeat, Kind::SelfTestReset, Kind::SelfTestPower,
                                 Kind::Pause,     Kind::Resume,        Kind::FirmwareQuery};
    for (Kind kind : plain) {
        if (bytes == BoardRequest(kind).bytes())
            return BoardRequest(kind);
    }
    if (bytes.size() < 3 || !bytes.startsWith('~'))
        return BoardRequest();
    bool ok = false;
    const int number = bytes.mid(2).toInt(&ok);
    if (!ok || number < 0 || QByteArray::number(number) != bytes.mid(2))
        return BoardRequest();
    switch (bytes.at(1)) {
    case 'W':
        return period(number);
    case 'S':
        return set(number);
    case 'R':
        return release(number);
    default:
        return BoardRequest();
    }
}

QString BoardRequest::description() const
{
    const auto tr = [](const char *text) {
        return QCoreApplication::translate("BoardRequest", text);
    };
    QString meaning;
    switch (requestKind) {
    case Kind::None:
        return QString();
    case Kind::Heartbeat:
        meaning = tr("heartbeat");
        break;
    case Kind::Period:
        meaning = tr("period of %1 min").arg(value);
        break;
    case Kind::Set:
        meaning = tr("channel %1 set").arg(value);
        break;
    case Kind::Release:
        meaning = tr("channel %1 released").arg(value);
        break;
    case Kind::SelfTestReset:
        meaning = tr("self test reset");
        break;
    case Kind::SelfTestPower:
        meaning = tr("self test power");
        break;
    case Kind::Pause:
        meaning = tr("board timer paused");
        break;
    case Kind::Resume:
        meaning = tr("board timer resumed");
        break;
    case Kind::FirmwareQuery:
        meaning = tr("firmware version asked");
        break;
    }
    return QStringLiteral("%1 (%2)").arg(QString::fromLatin1(bytes()), meaning);
}
