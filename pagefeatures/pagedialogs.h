#pragma once

#include <QObject>
#include <QString>

class QAuthenticator;
class QUrl;
class QWebEnginePage;
class QWidget;

// The dialogs a page makes the browser show, ours instead of the engine's English ones:
// JavaScript's alert, confirm and prompt, the question before leaving a page, and the
// sign-in a site or a proxy asks for. Each is titled with the asking site's host, shows
// the page's words as plain text and blocks only the page's own window.
//
// From the second dialog on, a page can be told to show no more until it navigates; a
// page that opens them in a loop can then be left.
class PageDialogs : public QObject
{
    Q_OBJECT

public:
    explicit PageDialogs(QWebEnginePage *page);

    // What the engine asks the page for; each returns once the user has answered.
    void alert(const QUrl &origin, const QString &message);
    bool confirm(const QUrl &origin, const QString &message);
    bool prompt(const QUrl &origin, const QString &message, const QString &defaultValue, QString *result);

    // Fills in the user's name and password, or nulls the authenticator on cancel so
    // the page shows what the server sent with its request.
    void signIn(const QUrl &url, QAuthenticator *authenticator);
    void proxySignIn(QAuthenticator *authenticator, const QString &proxyHost);

private:
    enum class Kind { Alert, Confirm, Prompt, Leave };

    bool ask(Kind kind, const QUrl &origin, const QString &message, const QString &defaultValue,
             QString *result);
    bool askSignIn(const QString &text, QAuthenticator *authenticator);
    // The window the dialogs belong to; null while the page is shown nowhere.
    QWidget *window() const;

    QWebEnginePage *m_page;
    int m_shown = 0;
    bool m_blocked = false;
    bool m_open = false;
};
