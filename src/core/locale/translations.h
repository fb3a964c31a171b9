#pragma once

#include <QLocale>

class QCoreApplication;
class QTranslator;

// The program's texts in the user's language, with Qt's own (its dialogs'
// buttons, the command-line parser's messages) beside them. Only human text
// changes: settings keys, the control protocol, the journal's records and
// the metrics never go through a translator.
class Translations
{
public:
    // Installs the translators for the locale into the application, which
    // owns them; a language without a translation leaves the English texts.
    // Returns whether the program's own translation was found.
    static bool install(QCoreApplication *application, const QLocale &locale = QLocale());
    // The program's translation alone, for tests: made as a child of parent.
    static QTranslator *load(const QLocale &locale, QObject *parent);
    // The languages shipped, as "de", "fr", ...
    static QStringList languages();
};
