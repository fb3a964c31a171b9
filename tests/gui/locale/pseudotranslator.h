#pragma once

#include <QTranslator>

// A pseudo-locale: every text 40 % longer and with accents on its letters,
// as a long language would make it, with its %1, its & shortcuts, its
// HTML tags and its entities left alone, so that a layout that only fits
// English shows.
class PseudoTranslator : public QTranslator
{
public:
    using QTranslator::QTranslator;

    QString translate(const char *context, const char *sourceText,
                      const char *disambiguation = nullptr, int n = -1) const override;
    bool isEmpty() const override { return false; }

    static QString pseudo(const QString &text);
};
