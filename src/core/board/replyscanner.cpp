/*
 * Walks each reply character by character; afterTilde outlives the call, so a command split after
 * its "~" is still recognised.
 */
#include "core/board/replyscanner.h"

QVector<ReplyScanner::Event> ReplyScanner::scan(const QString &reply)
{
    QVector<Event> events;
    for (int i = 0; i < reply.length(); ++i) {
        const QChar c = reply.at(i);
        if (!afterTilde) {
            afterTilde = c == QLatin1Char('~');
            continue;
        }
        if (c == QLatin1Char('A')) {
            events.append({Event::Acknowledged, QString()});
        } else if (c == QLatin1Char('I') && i + firmwareVersionLength < reply.length()) {
            // With "I" at index 1, the reply needs 18 characters; a shorter one yields no event.
            events.append({Event::FirmwareVersion, reply.mid(i + 1, firmwareVersionLength)});
            i += firmwareVersionLength;
        }
        afterTilde = false;
    }
    return events;
}
