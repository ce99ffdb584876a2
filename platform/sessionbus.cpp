/*
 * Asks the session bus daemon who owns a name or could be started for it, over a connection opened
 * for each public call and closed after it. withOwnConnection() runs the caller's questions only
 * once connected; otherwise the results keep their starting values, an empty list or false. Calls
 * block, and the timeout applies to each question, not to the whole call.
 */
#include "sessionbus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>

#include <functional>

namespace SessionBus {

QString address()
{
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (!address.isEmpty())
        return address;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString socket = runtime + QStringLiteral("/bus");
    // With XDG_RUNTIME_DIR at /run/user/1000 this gives unix:path=/run/user/1000/bus, provided
    // that the socket exists.
    if (!runtime.isEmpty() && QFileInfo(socket).exists())
        return QStringLiteral("unix:path=") + socket;
    return QString();
}

namespace {
QDBusMessage busQuestion(const QString &method)
{
    return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                          QStringLiteral("/org/freedesktop/DBus"),
                                          QStringLiteral("org.freedesktop.DBus"), method);
}

// The first argument of the bus's answer, or an invalid one where it gave none in time.
QVariant answer(QDBusConnection &bus, const QDBusMessage &question, int timeoutMs)
{
    const QDBusMessage reply = bus.call(question, QDBus::Block, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return QVariant();
    // The invalid QVariant returned on failure reads as false or as an empty list, so callers need
    // no error path.
    return reply.arguments().constFirst();
}

void withOwnConnection(const std::function<void(QDBusConnection &)> &ask)
{
    const QString busAddress = address();
    if (busAddress.isEmpty())
        return;
    // Qt keeps connections by name, so overlapping calls would share this one and the first to
    // finish would disconnect it.
    const QString connectionName = QStringLiteral("zentrova-before-start");
    {
        // The inner scope drops this reference before disconnectFromBus(), since Qt closes a
        // connection only once no object refers to it.
        QDBusConnection bus = QDBusConnection::connectToBus(busAddress, connectionName);
        if (bus.isConnected())
            ask(bus);
    }
    QDBusConnection::disconnectFromBus(connectionName);
}

bool hasOwner(QDBusConnection &bus, const QString &name, int timeoutMs)
{
    QDBusMessage question = busQuestion(QStringLiteral("NameHasOwner"));
    question << name;
    return answer(bus, question, timeoutMs).toBool();
}
} // namespace

QStringList namesWithOwner(const QStringList &names, int timeoutMs)
{
    QStringList owned;
    withOwnConnection([&](QDBusConnection &bus) {
        for (const QString &name : names) {
            if (hasOwner(bus, name, timeoutMs))
                owned << name;
        }
    });
    return owned;
}

bool offers(const QString &name, int timeoutMs)
{
    bool offered = false;
    withOwnConnection([&](QDBusConnection &bus) {
        // The second question is sent only when the name has no owner, so offers() can wait for
        // two timeouts: 500 ms when given 250.
        offered = hasOwner(bus, name, timeoutMs) ||
            answer(bus, busQuestion(QStringLiteral("ListActivatableNames")), timeoutMs)
                .toStringList()
                .contains(name);
    });
    return offered;
}

} // namespace SessionBus
