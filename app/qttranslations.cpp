/*
 * Loads the translation catalogues for a locale from Qt's translations folder and installs them on
 * the application. Those that took are kept in m_installed, so that a later install() or the
 * destructor can take them out again.
 */
#include "qttranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {
// qtbase covers the widgets' dialogs and buttons; qtwebengine the engine's own texts,
// where the system has it for the language.
const char *const catalogues[] = {"qtbase", "qtwebengine"};
} // namespace

QtTranslations::QtTranslations(QObject *parent)
    : QObject(parent)
{ }

QtTranslations::~QtTranslations()
{
    remove();
}

int QtTranslations::install(const QLocale &locale)
{
    remove();
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char *name : catalogues) {
        auto *translator = new QTranslator(this);
        if (translator->load(locale, QLatin1String(name), QStringLiteral("_"), folder) &&
            QCoreApplication::installTranslator(translator)) {
            m_installed << translator;
        } else {
            // A catalogue that is missing for the language is no error: it is dropped and not
            // counted, so the result ranges from 0 to 2.
            delete translator;
        }
    }
    return int(m_installed.size());
}

void QtTranslations::remove()
{
    for (QTranslator *translator : std::as_const(m_installed)) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    m_installed.clear();
}
