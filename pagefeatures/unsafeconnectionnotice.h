#pragma once

#include "pagenotice.h"

#include <QHash>
#include <QUrl>

class QLabel;
class QPushButton;
class QWebEngineCertificateError;
class QWebEngineLoadingInfo;
class QWebEnginePage;

// Stands in a page's place when the page's own certificate fails: says the connection
// is not safe, for which host and why, and offers back and retry, never a way past.
// A part of a page (an image, a frame) whose certificate fails just doesn't load.
class UnsafeConnectionNotice : public PageNotice
{
    Q_OBJECT

public:
    enum class Problem { UntrustedIssuer, OutOfDate, OtherName, Revoked, Other };
    // The problem a certificate's network error code stands for.
    static Problem problemOf(int errorCode);

    // Shown over view, a child of the view's parent.
    UnsafeConnectionNotice(QWebEnginePage *page, QWidget *view);

    Problem problem() const { return m_problem; }
    // Takes the page's place, saying why the certificate of host failed: errorCode is
    // the network error, description the engine's words for it.
    void showFor(const QString &host, int errorCode, const QString &description);

private:
    void certificateFailed(const QWebEngineCertificateError &error);
    void loadingChanged(const QWebEngineLoadingInfo &info);

    QWebEnginePage *m_page;
    QLabel *m_explanation;
    QLabel *m_reason;
    QPushButton *m_back;
    Problem m_problem = Problem::Other;
    // The engine's words on each address's latest failed certificate.
    QHash<QUrl, QString> m_descriptions;
};
