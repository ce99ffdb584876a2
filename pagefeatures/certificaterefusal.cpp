#include "certificaterefusal.h"

#include <QWebEngineCertificateError>
#include <QWebEnginePage>

CertificateRefusal::CertificateRefusal(QWebEnginePage *page)
    : QObject(page)
{
    // Every image or frame that failed would otherwise stay for the page's life.
    connect(page, &QWebEnginePage::loadStarted, this, [this] { m_descriptions.clear(); });
}

void CertificateRefusal::refuse(const QWebEngineCertificateError &error)
{
    m_descriptions.insert(error.url(), error.description());
    // Said outright rather than left to the engine's default: no page is shown over a
    // certificate that failed, for the page itself or any part of it.
    QWebEngineCertificateError refused = error;
    refused.rejectCertificate();
}
