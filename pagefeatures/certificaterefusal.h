#pragma once

#include <QHash>
#include <QObject>
#include <QUrl>

class QWebEngineCertificateError;
class QWebEnginePage;

// What a page does with a certificate that fails: it refuses it, for the page itself
// and for any part of it, never offering a way past. The engine's words on each
// address's latest failure are kept for the unsafe-connection notice until the page
// starts its next load.
class CertificateRefusal : public QObject
{
    Q_OBJECT

public:
    // A part of page; forgets what it was told whenever the page starts a load.
    explicit CertificateRefusal(QWebEnginePage *page);

    void refuse(const QWebEngineCertificateError &error);

    // The engine's words on the latest failed certificate of url since the page's
    // load began; empty when there is none.
    QString descriptionOf(const QUrl &url) const { return m_descriptions.value(url); }

private:
    QHash<QUrl, QString> m_descriptions;
};
