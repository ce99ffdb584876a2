/*
 * Joins the platform's answer, taken once at construction, with the portal's preference, which may
 * change later. The constructor settles the first scheme without a signal; from then on each
 * portal change runs through decide, which emits schemeChanged only when the outcome differs.
 */
#include "desktopcolorscheme.h"

#if defined(Q_OS_LINUX)
#include "colorschemeportal.h"
#endif

#include <QGuiApplication>
#include <QStyleHints>

using ColorSchemeChoice::PlatformAnswer;

DesktopColorScheme::DesktopColorScheme(QObject *parent)
    : QObject(parent),
      m_platform(platformAnswer())
{
    // Stays empty on systems other than Linux, where the platform's answer alone decides.
    ColorSchemeChoice::PortalValue portal;
#if defined(Q_OS_LINUX)
    auto *desktopPortal = new ColorSchemePortal(this);
    portal = desktopPortal->value();
    connect(desktopPortal, &ColorSchemePortal::valueChanged, this, &DesktopColorScheme::decide);
#endif
    m_scheme = ColorSchemeChoice::decide(portal, m_platform);
}

DesktopColorScheme::~DesktopColorScheme() = default;

PlatformAnswer DesktopColorScheme::platformAnswer()
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    switch (QGuiApplication::styleHints()->colorScheme()) {
    case Qt::ColorScheme::Dark:
        return PlatformAnswer::Dark;
    case Qt::ColorScheme::Light:
        return PlatformAnswer::Light;
    // Falls through to the palette test below, so the result is always Dark or Light.
    case Qt::ColorScheme::Unknown:
        break;
    }
#endif
    // Qt's GTK theme and its KDE theme give a dark palette on a dark desktop.
    return ColorSchemeChoice::isDark(QGuiApplication::palette()) ? PlatformAnswer::Dark
                                                                 : PlatformAnswer::Light;
}

void DesktopColorScheme::decide(ColorSchemeChoice::PortalValue portal)
{
    // Uses the answer from construction, since the application's palette may by now be the
    // program's own.
    const ColorSchemeChoice::Scheme now = ColorSchemeChoice::decide(portal, m_platform);
    // Going from "prefer light" to "no preference" on a light platform changes nothing, so no
    // signal is sent.
    if (now == m_scheme)
        return;
    m_scheme = now;
    emit schemeChanged(m_scheme);
}
