/*
 * Covers the page with an explanation when its load fails on a certificate error. The page's
 * loadingChanged signal drives it: a starting load hides the notice, and a certificate failure
 * goes to showFor(), which picks the texts and lays the notice over the view. The buttons act on
 * the page rather than on the notice, which goes away once the load they cause starts.
 */
#include "unsafeconnectionnotice.h"

#include "certificaterefusal.h"
#include "pagetexts.h"

#include <QLabel>
#include <QPushButton>
#include <QWebEngineCertificateError>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>

UnsafeConnectionNotice::Problem UnsafeConnectionNotice::problemOf(int errorCode)
{
    // The code is a bare number that has this meaning only in the certificate error domain, so
    // loadingChanged() checks the domain before it gets here.
    switch (errorCode) {
    case QWebEngineCertificateError::CertificateAuthorityInvalid:
        return Problem::UntrustedIssuer;
    case QWebEngineCertificateError::CertificateDateInvalid:
        return Problem::OutOfDate;
    case QWebEngineCertificateError::CertificateCommonNameInvalid:
        return Problem::OtherName;
    case QWebEngineCertificateError::CertificateRevoked:
        return Problem::Revoked;
    default:
        return Problem::Other;
    }
}

// The base is complete before the members, so addLine() can be called in the initialiser list. The
// lines appear in the order the class declares the two members, whatever the order written here.
UnsafeConnectionNotice::UnsafeConnectionNotice(QWebEnginePage *page, const CertificateRefusal *refusals,
                                               QWidget *view)
    : PageNotice(PageTexts::Unsafe::heading(), view),
      m_page(page),
      m_refusals(refusals),
      m_explanation(addLine()),
      m_reason(addLine())
{
    setObjectName(QStringLiteral("unsafeConnectionNotice"));
    m_back = addButton(PageTexts::Unsafe::back(), PageTexts::Unsafe::backName());
    m_back->setObjectName(QStringLiteral("unsafeBack"));
    QPushButton *retry = addButton(PageTexts::Unsafe::retry(), PageTexts::Unsafe::retryName());
    retry->setObjectName(QStringLiteral("unsafeRetry"));

    connect(page, &QWebEnginePage::loadingChanged, this, &UnsafeConnectionNotice::loadingChanged);
    // With the page as context object, the connection ends with the page and the captured pointer
    // is not used after it.
    connect(m_back, &QPushButton::clicked, page, [page] { page->triggerAction(QWebEnginePage::Back); });
    connect(retry, &QPushButton::clicked, page, [page] { page->triggerAction(QWebEnginePage::Reload); });
}

// Only the page's own load reports here, so a part of the page that failed never
// replaces it.
void UnsafeConnectionNotice::loadingChanged(const QWebEngineLoadingInfo &info)
{
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
        hide();
        return;
    }
    // Other failures, such as a host that is not found, leave the notice hidden, as the load's
    // start left it.
    if (info.status() != QWebEngineLoadingInfo::LoadFailedStatus ||
        info.errorDomain() != QWebEngineLoadingInfo::CertificateErrorDomain)
        return;

    // The description recorded for this address comes first; the engine's error string stands in
    // when there is none. Only Problem::Other shows it.
    QString description = m_refusals->descriptionOf(info.url());
    if (description.isEmpty())
        description = info.errorString();
    showFor(info.url().host(), info.errorCode(), description);
}

void UnsafeConnectionNotice::showFor(const QString &host, int errorCode, const QString &description)
{
    m_problem = problemOf(errorCode);
    m_explanation->setText(PageTexts::Unsafe::explanation(host));
    switch (m_problem) {
    case Problem::UntrustedIssuer:
        m_reason->setText(PageTexts::Unsafe::untrustedIssuer());
        break;
    case Problem::OutOfDate:
        m_reason->setText(PageTexts::Unsafe::outOfDate());
        break;
    case Problem::OtherName:
        m_reason->setText(PageTexts::Unsafe::otherName(host));
        break;
    case Problem::Revoked:
        m_reason->setText(PageTexts::Unsafe::revoked());
        break;
    case Problem::Other:
        m_reason->setText(PageTexts::Unsafe::other(description));
        break;
    }
    // Asked anew at each showing, because the history changes: when the failed page is the first
    // in its window, there is nothing to go back to and the button is greyed.
    m_back->setEnabled(m_page->history()->canGoBack());
    showOverView();
}
