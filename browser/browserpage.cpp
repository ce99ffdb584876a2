#include "browserpage.h"

#include "browserprofile.h"
#include "certificaterefusal.h"
#include "pagedialogs.h"
#include "permissionrequests.h"

#include <QAuthenticator>
#include <QWebEngineSettings>

BrowserPage::BrowserPage(BrowserProfile *profile, QObject *parent)
    : QWebEnginePage(profile->engineProfile(), parent),
      m_permissions(new PermissionRequests(this, profile->permissions())),
      m_dialogs(new PageDialogs(this)),
      m_certificates(new CertificateRefusal(this))
{
    // Off by default: a player's fullscreen button would only get an error.
    settings()->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, true);
    // Left alone, the engine asks nothing and the page shows the server's refusal.
    connect(this, &QWebEnginePage::authenticationRequired, m_dialogs, &PageDialogs::signIn);
    connect(this, &QWebEnginePage::proxyAuthenticationRequired, m_dialogs,
            [this](const QUrl &, QAuthenticator *authenticator, const QString &proxyHost) {
                m_dialogs->proxySignIn(authenticator, proxyHost);
            });
    connect(this, &QWebEnginePage::certificateError, m_certificates, &CertificateRefusal::refuse);
}

// The engine's own dialogs have English titles with the page's whole address.
void BrowserPage::javaScriptAlert(const QUrl &securityOrigin, const QString &msg)
{
    m_dialogs->alert(securityOrigin, msg);
}

bool BrowserPage::javaScriptConfirm(const QUrl &securityOrigin, const QString &msg)
{
    return m_dialogs->confirm(securityOrigin, msg);
}

bool BrowserPage::javaScriptPrompt(const QUrl &securityOrigin, const QString &msg,
                                   const QString &defaultValue, QString *result)
{
    return m_dialogs->prompt(securityOrigin, msg, defaultValue, result);
}
