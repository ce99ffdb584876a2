#include "colorschemeportal.h"

#include "sessionbus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

namespace {
// A portal that is up answers in a few milliseconds; the program's start waits no
// longer than this for one that isn't.
constexpr int portalReplyTimeoutMs = 250;

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");

} // namespace

ColorSchemePortal::ColorSchemePortal(QObject *parent)
    : QObject(parent)
{
    const QString address = SessionBus::address();
    if (address.isEmpty())
        return;
    m_connectionName = QStringLiteral("zentrova-color-scheme");
    QDBusConnection bus = QDBusConnection::connectToBus(address, m_connectionName);
    if (!bus.isConnected())
        return;
    // The whole message, not its arguments: a slot taking D-Bus types can't be matched
    // before QtDBus has registered them, and then it is silently never called.
    bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                SLOT(settingChanged(QDBusMessage)));
    QDBusMessage read =
        QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, QStringLiteral("Read"));
    read << appearanceGroup << colorSchemeKey;
    const QDBusMessage reply = bus.call(read, QDBus::Block, portalReplyTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
        m_value = valueOf(reply.arguments().constFirst());
}

ColorSchemePortal::~ColorSchemePortal()
{
    if (!m_connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(m_connectionName);
}

ColorSchemeChoice::PortalValue ColorSchemePortal::valueOf(const QVariant &answer)
{
    QVariant value = answer;
    for (int depth = 0; depth < 3 && value.canConvert<QDBusVariant>(); ++depth)
        value = value.value<QDBusVariant>().variant();
    if (value.metaType() != QMetaType::fromType<uint>())
        return std::nullopt;
    return value.toUInt();
}

void ColorSchemePortal::settingChanged(const QDBusMessage &message)
{
    const QList<QVariant> args = message.arguments();
    if (args.size() != 3 || args.at(0).toString() != appearanceGroup ||
        args.at(1).toString() != colorSchemeKey)
        return;
    const ColorSchemeChoice::PortalValue now = valueOf(args.at(2));
    if (now == m_value)
        return;
    m_value = now;
    emit valueChanged(m_value);
}
