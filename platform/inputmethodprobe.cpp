#include "inputmethodprobe.h"

#include "sessionbus.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QPluginLoader>

#include <cerrno>
#include <csignal>

namespace InputMethodProbe {

using InputMethodChoice::Framework;

namespace {

// A bus that doesn't answer this fast holds no input method the program could use.
constexpr int busReplyTimeoutMs = 500;

QString machineId()
{
    for (const QString &path :
         {QStringLiteral("/var/lib/dbus/machine-id"), QStringLiteral("/etc/machine-id")}) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            const QString id = QString::fromLatin1(file.readAll().trimmed());
            if (!id.isEmpty())
                return id;
        }
    }
    return QString();
}

// The file where ibus-daemon writes its address for this display, named as ibus and
// Qt's ibus plugin name it.
QString ibusAddressFile()
{
    const QString given = qEnvironmentVariable("IBUS_ADDRESS_FILE");
    if (!given.isEmpty())
        return given;
    QString host = QStringLiteral("unix");
    QString display;
    const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (!wayland.isEmpty()) {
        display = wayland;
    } else {
        const QString x11 = qEnvironmentVariable("DISPLAY");
        const int colon = x11.lastIndexOf(QLatin1Char(':'));
        if (colon < 0)
            return QString();
        if (colon > 0)
            host = x11.left(colon);
        display = x11.mid(colon + 1).section(QLatin1Char('.'), 0, 0);
    }
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/ibus/bus/") + machineId() + QLatin1Char('-') + host + QLatin1Char('-') +
        display;
}

// An address file outlives a daemon that was killed: it names the daemon's process.
bool ibusAddressFileIsLive()
{
    const QString path = ibusAddressFile();
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bool hasAddress = false;
    qint64 pid = 0;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.startsWith("IBUS_ADDRESS=") && line.size() > 13)
            hasAddress = true;
        else if (line.startsWith("IBUS_DAEMON_PID="))
            pid = line.mid(16).toLongLong();
    }
    return hasAddress && (pid <= 0 || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

} // namespace

Framework runningFramework()
{
    const QString fcitx5 = QStringLiteral("org.fcitx.Fcitx5");
    const QString ibus = QStringLiteral("org.freedesktop.IBus");
    const QStringList owned = SessionBus::namesWithOwner({fcitx5, ibus}, busReplyTimeoutMs);
    // fcitx5 holds ibus's names and address file too, for ibus's clients: its own name
    // goes first.
    if (owned.contains(fcitx5))
        return Framework::Fcitx5;
    if (!qEnvironmentVariableIsEmpty("IBUS_ADDRESS") || ibusAddressFileIsLive() || owned.contains(ibus))
        return Framework::Ibus;
    return Framework::None;
}

QStringList installedPlugins()
{
    QStringList names;
    const QDir folder(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                      QStringLiteral("/platforminputcontexts"));
    for (const QFileInfo &file : folder.entryInfoList(QDir::Files)) {
        // Reads the plugin's description only; nothing of it runs.
        const QJsonObject meta = QPluginLoader(file.absoluteFilePath()).metaData();
        for (const QJsonValue &key :
             meta.value(QStringLiteral("MetaData")).toObject().value(QStringLiteral("Keys")).toArray())
            names << key.toString().toLower();
    }
    return names;
}

void adjustEnvironment()
{
    InputMethodChoice::Situation situation;
    if (qEnvironmentVariableIsSet("QT_IM_MODULE")) {
        situation.requested = qEnvironmentVariable("QT_IM_MODULE");
        // Set but empty names no module, which is not the same as unset.
        if (situation.requested.isNull())
            situation.requested = QStringLiteral("");
    }
    situation.plugins = installedPlugins();
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM").section(QLatin1Char(';'), 0, 0);
    const bool wayland = platform.isEmpty()
        ? qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") &&
            !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        : platform.startsWith(QLatin1String("wayland"));
    situation.platform = wayland ? InputMethodChoice::Platform::Wayland : InputMethodChoice::Platform::X11;
    situation.qt = QVersionNumber::fromString(QString::fromLatin1(qVersion()));
    // Where the environment works, the bus isn't asked at all.
    if (InputMethodChoice::environmentServes(situation))
        return;
    situation.running = runningFramework();

    const InputMethodChoice::Choice choice = InputMethodChoice::decide(situation);
    if (choice.module.isEmpty())
        return;
    qputenv("QT_IM_MODULE", choice.module.toLatin1());
    if (choice.ibusThroughPortal && !qEnvironmentVariableIsSet("IBUS_USE_PORTAL"))
        qputenv("IBUS_USE_PORTAL", "1");
}

} // namespace InputMethodProbe
