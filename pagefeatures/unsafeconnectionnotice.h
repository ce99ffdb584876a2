#pragma once

#include "pagenotice.h"

class CertificateRefusal;
class QLabel;
class QPushButton;
class QWebEngineLoadingInfo;
class QWebEnginePage;

// Stands in a page's place when the page's own certificate fails: says the connection
// is not safe, for which host and why, and offers back and retry, never a way past.
// CertificateRefusal has refused the certificate; a part of a page (an image, a frame)
// whose certificate fails just doesn't load.
class UnsafeConnectionNotice : public PageNotice
{
    Q_OBJECT

public:
    enum class Problem { UntrustedIssuer, OutOfDate, OtherName, Revoked, Other };
    // The problem a certificate's network error code stands for.
    static Problem problemOf(int errorCode);

    // Shown over view, a child of the view's parent, with the engine's words from the
    // page's refusals.
    UnsafeConnectionNotice(QWebEnginePage *page, const CertificateRefusal *refusals, QWidget *view);

    Problem problem() const { return m_problem; }
    // Takes the page's place, saying why the certificate of host failed: errorCode is
    // the network error, description the engine's words for it.
    void showFor(const QString &host, int errorCode, const QString &description);

private:
    void loadingChanged(const QWebEngineLoadingInfo &info);

    QWebEnginePage *m_page;
    const CertificateRefusal *m_refusals;
    QLabel *m_explanation;
    QLabel *m_reason;
    QPushButton *m_back;
    Problem m_problem = Problem::Other;
};
