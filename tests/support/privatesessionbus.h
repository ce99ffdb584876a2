#pragma once

#include <QProcess>
#include <QString>

// A private session bus: its own dbus-daemon, ended with the object.
class PrivateSessionBus
{
public:
    ~PrivateSessionBus() { stop(); }
    // Starts the daemon with its socket in folder; false with a message on failure.
    bool start(const QString &folder, QString *error);
    void stop();
    QString address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
};
