/*
 * Plays the desktop portal on a bus by answering each D-Bus message by hand as a virtual object.
 * start() opens a connection under a name of its own, puts the object on the portal path and then
 * claims the service name. Calls then arrive in handleMessage(), which replies from the stored
 * colour value and counts the reads it answers with it. setColorScheme() replaces that value and
 * sends the change signal over the same connection, found again by its name.
 */
#include "fakeportal.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>

namespace {
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString fileChooserInterface = QStringLiteral("org.freedesktop.portal.FileChooser");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");
// Makes each connection name unique in the process: Qt hands back the existing connection when a
// name is used again, so two portals would share one.
int connections = 0;

// QtDBus sends a QVariant argument as the type it holds; only a QDBusVariant goes out as the D-Bus
// type v. A uint 1 wrapped once is a v holding u 1, wrapped twice a v holding a v holding u 1.
QVariant inVariant(const QVariant &value)
{
    return QVariant::fromValue(QDBusVariant(value));
}
} // namespace

// The name is set before start() tries to connect, so the connection of a failed start is dropped
// here too.
FakePortal::~FakePortal()
{
    if (!m_connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(m_connectionName);
}

bool FakePortal::start(const QString &address, uint colorScheme, ReadReply readReply, QString *error)
{
    // QtDBus can marshal only map types it has been told of; the ReadAll reply, a{sa{sv}}, needs
    // this one.
    qDBusRegisterMetaType<QMap<QString, QVariantMap>>();
    // The value and the reply style are in place before the name is taken, because a client may
    // call as soon as it sees the name.
    m_colorScheme = colorScheme;
    m_readReply = readReply;
    m_connectionName = QStringLiteral("fake-portal-%1").arg(++connections);
    QDBusConnection bus = QDBusConnection::connectToBus(address, m_connectionName);
    if (!bus.isConnected()) {
        *error = QStringLiteral("no connection to the bus at ") + address;
        return false;
    }
    // The object comes first, so whoever finds the service name also finds the path answering.
    if (!bus.registerVirtualObject(portalPath, this) || !bus.registerService(portalService)) {
        *error = QStringLiteral("could not take the portal's name: ") + bus.lastError().message();
        return false;
    }
    return true;
}

void FakePortal::setColorScheme(uint colorScheme)
{
    // Stored before the signal goes out, so a client that reads again on the signal gets the new
    // value.
    m_colorScheme = colorScheme;
    QDBusMessage changed =
        QDBusMessage::createSignal(portalPath, settingsInterface, QStringLiteral("SettingChanged"));
    // Wrapped once whatever the ReadReply: the double wrapping concerns replies to Read alone.
    changed << appearance << colorSchemeKey << inVariant(QVariant::fromValue(colorScheme));
    QDBusConnection(m_connectionName).send(changed);
}

QString FakePortal::introspect(const QString &path) const
{
    if (path != portalPath)
        return QString();
    return QStringLiteral(
        "<interface name=\"org.freedesktop.portal.Settings\">"
        "<method name=\"Read\"><arg type=\"s\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
        "<arg type=\"v\" direction=\"out\"/></method>"
        "<method name=\"ReadOne\"><arg type=\"s\" direction=\"in\"/><arg type=\"s\" "
        "direction=\"in\"/><arg type=\"v\" direction=\"out\"/></method>"
        "<method name=\"ReadAll\"><arg type=\"as\" direction=\"in\"/>"
        "<arg type=\"a{sa{sv}}\" direction=\"out\"/></method>"
        "<signal name=\"SettingChanged\"><arg type=\"s\"/><arg type=\"s\"/><arg type=\"v\"/>"
        "</signal><property name=\"version\" type=\"u\" access=\"read\"/></interface>"
        "<interface name=\"org.freedesktop.portal.FileChooser\">"
        "<property name=\"version\" type=\"u\" access=\"read\"/></interface>");
}

// True means a reply, possibly an error, has been sent from here; false leaves the message to
// QtDBus. A new branch must do exactly one of the two, or the caller gets no answer or two.
bool FakePortal::handleMessage(const QDBusMessage &message, const QDBusConnection &connection)
{
    const QString member = message.member();
    const QList<QVariant> args = message.arguments();
    const QVariant value = QVariant::fromValue(uint(m_colorScheme));
    if (message.interface() == settingsInterface) {
        if ((member == QLatin1String("Read") || member == QLatin1String("ReadOne")) && args.size() == 2) {
            // A question about another setting gets an error and does not count in reads().
            if (args.at(0).toString() != appearance || args.at(1).toString() != colorSchemeKey) {
                connection.send(
                    message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                                             QStringLiteral("no such setting")));
                return true;
            }
            ++m_reads;
            // ReadOne wraps the value once in either mode, so only clients that call Read meet the
            // older form.
            const bool twice = member == QLatin1String("Read") && m_readReply == ReadReply::VariantInVariant;
            connection.send(message.createReply(twice ? inVariant(inVariant(value)) : inVariant(value)));
            return true;
        }
        if (member == QLatin1String("ReadAll")) {
            ++m_reads;
            QVariantMap keys;
            // The value goes in bare, as the entries of a QVariantMap are marshalled as variants
            // already; inVariant() here would wrap it twice. The caller's list of namespaces is
            // not looked at.
            keys.insert(colorSchemeKey, value);
            QMap<QString, QVariantMap> all;
            all.insert(appearance, keys);
            QDBusMessage reply = message.createReply();
            reply << QVariant::fromValue(all);
            connection.send(reply);
            return true;
        }
    }
    if (message.interface() == propertiesInterface && !args.isEmpty()) {
        const QString interface = args.at(0).toString();
        if (interface == settingsInterface || interface == fileChooserInterface) {
            // Settings 2 has ReadOne; FileChooser 3 is what Chromium wants before it reads.
            const uint version = interface == settingsInterface ? 2 : 3;
            if (member == QLatin1String("Get")) {
                connection.send(message.createReply(inVariant(QVariant::fromValue(version))));
                return true;
            }
            if (member == QLatin1String("GetAll")) {
                QVariantMap properties;
                properties.insert(QStringLiteral("version"), QVariant::fromValue(version));
                QDBusMessage reply = message.createReply();
                reply << properties;
                connection.send(reply);
                return true;
            }
        }
    }
    return false;
}
