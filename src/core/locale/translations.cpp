#include "core/locale/translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace
{
const QString resourceFolder = QStringLiteral(":/translations");
const QString programFile = QStringLiteral("tarvelle-monitor");
} // namespace

// The translations live in the core library, which is static: their
// resources must be registered by name, outside any namespace.
static void initResources()
{
    Q_INIT_RESOURCE(translations);
}

QTranslator *Translations::load(const QLocale &locale, QObject *parent)
{
    initResources();
    auto *translator = new QTranslator(parent);
    if (!translator->load(locale, programFile, QStringLiteral("_"), resourceFolder)) {
        delete translator;
        return nullptr;
    }
    return translator;
}

bool Translations::install(QCoreApplication *application, const QLocale &locale)
{
    QTranslator *own = load(locale, application);
    if (own)
        QCoreApplication::installTranslator(own);
    // Qt's own: where the system keeps them (Debian's qttranslations5-l10n),
    // or beside the program where it ships them (Windows).
    const QStringList folders{QLibraryInfo::location(QLibraryInfo::TranslationsPath),
                              QCoreApplication::applicationDirPath() +
                                  QStringLiteral("/translations")};
    for (const QString &folder : folders) {
        auto *qt = new QTranslator(application);
        if (qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(qt);
            break;
        }
        delete qt;
    }
    return own != nullptr;
}

QStringList Translations::languages()
{
    initResources();
    QStringList found;
    const QStringList files =
        QDir(resourceFolder).entryList({programFile + QStringLiteral("_*.qm")}, QDir::Files);
    for (const QString &file : files)
        found << file.mid(programFile.size() + 1).chopped(3);
    return found;
}
