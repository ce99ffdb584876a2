#pragma once

#include <QWebEnginePage>

class BrowserProfile;
class CertificateRefusal;
class PageDialogs;
class PermissionRequests;

// A page with what a browser gives its pages beyond the engine's bare defaults. Every
// page the program shows, in the main window or a window a page opened, is one of these.
class BrowserPage : public QWebEnginePage
{
    Q_OBJECT

public:
    explicit BrowserPage(BrowserProfile *profile, QObject *parent = nullptr);

    PermissionRequests *permissions() const { return m_permissions; }
    PageDialogs *dialogs() const { return m_dialogs; }
    CertificateRefusal *certificates() const { return m_certificates; }

protected:
    void javaScriptAlert(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptConfirm(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptPrompt(const QUrl &securityOrigin, const QString &msg, const QString &defaultValue,
                          QString *result) override;

private:
    PermissionRequests *m_permissions;
    PageDialogs *m_dialogs;
    CertificateRefusal *m_certificates;
};
