#pragma once

#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

// Sites on loopback whose certificates fail in each way a browser tells apart
// (certificate_sites.py, certificates from make-certificates.sh): trusted.test,
// expired.test, wrong-name.test and self-signed.test, all on one port. The
// certificates and the port are made when this is, so the engine can be pointed here,
// and the test CA trusted, before the application object exists.
class CertificateSites : public QObject
{
    Q_OBJECT

public:
    CertificateSites();
    ~CertificateSites() override;

    // Empty, or what went wrong making the certificates or the port.
    QString setUpError() const { return m_error; }
    // Engine flags that send every *.test name here and no other name anywhere.
    QByteArray chromiumFlags() const;
    // Makes the engine's certificate store in home trust the test CA, as a user's
    // added authority is trusted. Call before the engine starts.
    bool trustTestAuthority(const QString &home, QString *error) const;

    // Starts the server and waits until it answers; false with a message on failure.
    bool start(QString *error);

    // How many TLS handshakes began for a site, and the request lines that came through.
    int hellos(const QString &site) const { return m_hellos.count(site); }
    QStringList requests(const QString &site) const;
    void clear();

private:
    void readOutput();

    QString m_error;
    int m_socket = -1;
    int m_port = 0;
    QTemporaryDir m_dir;
    QProcess m_process;
    QByteArray m_buffer;
    bool m_ready = false;
    QStringList m_hellos;
    QStringList m_requests; // "site request-line"
};
