/*
 * Runs test sites on loopback through a server script and records what reaches them. The
 * constructor makes the certificates and a listening socket, so the port is known to
 * chromiumFlags() before start() hands that socket to the script. The script reports on its
 * standard output, which readOutput() turns into the ready flag and the lists of handshakes and
 * requests. A failure in the constructor is kept in m_error, and start() then refuses to run.
 */
#include "certificatesites.h"

#include "testserver.h"

#include <QDir>

#include <cstdlib>

#ifndef CERTIFICATE_SITES_SCRIPT
#error CERTIFICATE_SITES_SCRIPT must name tests/support/certificate_sites.py
#endif
#ifndef MAKE_CERTIFICATES_SCRIPT
#error MAKE_CERTIFICATES_SCRIPT must name tests/support/make-certificates.sh
#endif

namespace {
// Runs a shell command line before the application object exists, when QProcess can't.
bool run(const QString &command, QString *error)
{
    if (std::system(command.toLocal8Bit().constData()) == 0)
        return true;
    *error = QStringLiteral("failed: ") + command;
    return false;
}

QString quoted(const QString &s)
{
    QString q = s;
    // Closes the quotes, adds an escaped quote and opens them again: it's becomes 'it'\''s'.
    q.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}
} // namespace

CertificateSites::CertificateSites()
{
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &CertificateSites::readOutput);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder for the certificates");
        return;
    }
    if (!run(QStringLiteral("bash %1 %2")
                 .arg(quoted(QStringLiteral(MAKE_CERTIFICATES_SCRIPT)), quoted(m_dir.path())),
             &m_error))
        return;
    m_socket = loopbackListener(&m_port, &m_error);
}

CertificateSites::~CertificateSites()
{
    closeSocket(&m_socket);
    stopServerScript(&m_process);
}

QByteArray CertificateSites::chromiumFlags() const
{
    // The inner quotes hold the rules together as one switch, since they contain spaces.
    return QStringLiteral("--host-resolver-rules=\"MAP *.test 127.0.0.1:%1,MAP * ~NOTFOUND\" "
                          "--disable-background-networking")
        .arg(m_port)
        .toUtf8();
}

bool CertificateSites::trustTestAuthority(const QString &home, QString *error) const
{
    const QString db = home + QStringLiteral("/.pki/nssdb");
    if (!QDir().mkpath(db)) {
        *error = QStringLiteral("could not make ") + db;
        return false;
    }
    const QString store = QStringLiteral("sql:") + db;
    // The database must exist before the CA can go into it, so the second command runs only if the
    // first succeeds.
    return run(QStringLiteral("certutil -N -d %1 --empty-password").arg(quoted(store)), error) &&
        run(QStringLiteral("certutil -A -d %1 -n 'Zentrova test CA' -t C,, -i %2")
                .arg(quoted(store), quoted(m_dir.filePath(QStringLiteral("ca.pem")))),
            error);
}

bool CertificateSites::start(QString *error)
{
    if (!m_error.isEmpty() || m_socket < 0) {
        *error = m_error;
        return false;
    }
    const int fd = m_socket;
    if (!startServerScript(
            &m_process, QStringLiteral("certificate sites"), QStringLiteral(CERTIFICATE_SITES_SCRIPT),
            {QStringLiteral("--workdir"), m_dir.path(), QStringLiteral("--listen-fd"), QString::number(fd)},
            {fd}, [this] { readOutput(); }, [this] { return m_ready; }, error))
        return false;
    // The script holds its own copy of the socket by now, so closing this one leaves the port
    // listening.
    closeSocket(&m_socket);
    return true;
}

QStringList CertificateSites::requests(const QString &site) const
{
    QStringList lines;
    for (const QString &request : m_requests) {
        if (request.section(QLatin1Char(' '), 0, 0) == site)
            lines.append(request.section(QLatin1Char(' '), 1));
    }
    return lines;
}

void CertificateSites::clear()
{
    // Takes in output that has already arrived first, or those old lines would count after the
    // clearing.
    readOutput();
    m_hellos.clear();
    m_requests.clear();
}

void CertificateSites::readOutput()
{
    m_buffer += m_process.readAllStandardOutput();
    int end;
    // Output can arrive in pieces, so an unfinished line stays in the buffer for the next call.
    // "REQ expired.test GET / HTTP/1.1" is stored without its first word.
    while ((end = m_buffer.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(m_buffer.left(end)).trimmed();
        m_buffer.remove(0, end + 1);
        const QString kind = line.section(QLatin1Char(' '), 0, 0);
        if (kind == QLatin1String("READY"))
            m_ready = true;
        else if (kind == QLatin1String("HELLO"))
            m_hellos.append(line.section(QLatin1Char(' '), 1));
        else if (kind == QLatin1String("REQ"))
            m_requests.append(line.section(QLatin1Char(' '), 1));
    }
}
