/*
 * Builds translations on the fly, without a catalogue: one pass swaps letters for accented ones
 * outside tags, entities and placeholders, then middle dots lengthen the result.
 */
#include "pseudotranslator.h"

QString PseudoTranslator::translate(const char *, const char *sourceText, const char *, int) const
{
    return sourceText ? pseudo(QString::fromUtf8(sourceText)) : QString();
}

QString PseudoTranslator::pseudo(const QString &text)
{
    // Paired by index with the string below, so both must keep the same length and order.
    static const QString plain = QStringLiteral("aeiouycnsAEIOUYCNS");
    static const QString accented = QStringLiteral("áéîöüýçñšÅÉÎÖÜÝÇÑŠ");
    QString out;
    int letters = 0;
    bool inTag = false;
    bool inEntity = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('<'))
            inTag = true;
        // An entity needs a later semicolon with no space before it; the ampersand in "&Scan" is a
        // shortcut, and its letters still change.
        if (c == QLatin1Char('&') && i + 1 < text.size() && text.at(i + 1).isLetter() &&
            text.indexOf(QLatin1Char(';'), i) > i)
            inEntity = text.mid(i, text.indexOf(QLatin1Char(';'), i) - i).indexOf(' ') < 0;
        // Without this the n of %n would be accented.
        const bool placeholder =
            i > 0 && text.at(i - 1) == QLatin1Char('%') && (c.isDigit() || c == QLatin1Char('n'));
        const int at = plain.indexOf(c);
        if (!inTag && !inEntity && !placeholder && c.isLetter())
            ++letters;
        out += (!inTag && !inEntity && !placeholder && at >= 0) ? accented.at(at) : c;
        if (c == QLatin1Char('>'))
            inTag = false;
        if (c == QLatin1Char(';'))
            inEntity = false;
    }
    // A bare "%1" comes back unpadded.
    if (letters == 0)
        return text;
    // 40 % longer: the padding goes inside a rich text's paragraph.
    const QString padding =
        QString(qMax(1, (text.size() * 2 + 4) / 5), QChar(0x00b7)); // middle dots
    const int paragraphEnd = out.lastIndexOf(QStringLiteral("</p>"));
    if (paragraphEnd >= 0)
        return out.insert(paragraphEnd, padding);
    return out + padding;
}
