/*
 * Finds control characters in a text and replaces each with exactly one character, so the length
 * stays the same.
 */
#include "control/controlcharacters.h"

#include <algorithm>

namespace
{
bool breaksLine(QChar c)
{
    return c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r') ||
           c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

bool isControl(QChar c)
{
    const ushort code = c.unicode();
    return code < 0x20 || (code >= 0x7f && code <= 0x9f) || breaksLine(c);
}
} // namespace

QString ControlCharacters::replaced(const QString &text)
{
    // Most text has none: no copy then.
    if (!contains(text))
        return text;
    QString clean = text;
    for (QChar &c : clean) {
        // Asked first, because isControl() is true for these characters too: a tab must become a
        // space, not the replacement character.
        if (breaksLine(c))
            c = QLatin1Char(' ');
        else if (isControl(c))
            c = QChar::ReplacementCharacter;
    }
    return clean;
}

bool ControlCharacters::contains(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), isControl);
}
