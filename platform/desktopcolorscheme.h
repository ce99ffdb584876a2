#pragma once

#include "colorschemechoice.h"

#include <QObject>

// Light or dark as the desktop asks, at start and whenever the portal's preference
// changes (see ColorSchemeChoice). Make it right after the application object, before
// anything sets the application's palette: what Qt's platform says is taken then.
class DesktopColorScheme : public QObject
{
    Q_OBJECT

public:
    explicit DesktopColorScheme(QObject *parent = nullptr);
    ~DesktopColorScheme() override;

    ColorSchemeChoice::Scheme scheme() const { return m_scheme; }

    // What Qt's platform says now, by its colour scheme where it has one (Qt 6.5 on),
    // else by its palette.
    static ColorSchemeChoice::PlatformAnswer platformAnswer();

signals:
    void schemeChanged(ColorSchemeChoice::Scheme scheme);

private:
    void decide(ColorSchemeChoice::PortalValue portal);

    ColorSchemeChoice::PlatformAnswer m_platform;
    ColorSchemeChoice::Scheme m_scheme = ColorSchemeChoice::Scheme::Light;
};
