#pragma once

#include "colorschemechoice.h"

#include <QObject>

class QDBusMessage;

// The XDG desktop portal's color-scheme (org.freedesktop.appearance), read once at start
// and followed through its SettingChanged signal. Only where a session bus is already
// there: the program never starts one.
class ColorSchemePortal : public QObject
{
    Q_OBJECT

public:
    explicit ColorSchemePortal(QObject *parent = nullptr);
    ~ColorSchemePortal() override;

    // The value read at start, or the last one the portal announced.
    ColorSchemeChoice::PortalValue value() const { return m_value; }

    // The portal's Read answers a variant holding the value, older portals a variant
    // holding a variant holding it: either gives the number, anything else none.
    static ColorSchemeChoice::PortalValue valueOf(const QVariant &answer);

signals:
    void valueChanged(ColorSchemeChoice::PortalValue value);

private slots:
    void settingChanged(const QDBusMessage &message);

private:
    ColorSchemeChoice::PortalValue m_value;
    QString m_connectionName;
};
