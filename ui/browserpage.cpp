#include "ui/browserpage.h"

#include <QWebEngineSettings>

BrowserPage::BrowserPage(QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent)
{
    // Off by default: a player's fullscreen button would only get an error.
    settings()->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, true);
}
