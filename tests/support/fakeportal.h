#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QString>

#include <atomic>

// The XDG desktop portal as GNOME's publishes light or dark: org.freedesktop.portal.Desktop
// with Settings (Read, ReadOne, ReadAll and SettingChanged for org.freedesktop.appearance's
// color-scheme) and FileChooser's version, which Chromium reads before it asks Settings.
class FakePortal : public QDBusVirtualObject
{
    Q_OBJECT

public:
    // How Read wraps the value: in one variant, as current portals do, or in a variant
    // inside a variant, as older ones did.
    enum class ReadReply { Variant, VariantInVariant };

    ~FakePortal() override;

    // Takes the portal's name on the bus at address; false with a message on failure.
    bool start(const QString &address, uint colorScheme, ReadReply readReply, QString *error);
    // Changes the value and announces it with SettingChanged.
    void setColorScheme(uint colorScheme);
    // How many times a client asked for the value.
    int reads() const { return m_reads; }

    QString introspect(const QString &path) const override;
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

private:
    QString m_connectionName;
    std::atomic<uint> m_colorScheme {0};
    std::atomic<int> m_reads {0};
    ReadReply m_readReply = ReadReply::Variant;
};
