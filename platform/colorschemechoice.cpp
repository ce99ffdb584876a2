/*
 * Decides between light and dark from values passed in, and builds a full palette for either.
 * decide weighs the portal's number against the platform's answer, and isDark judges an existing
 * palette. darkPalette and lightPalette each fill a Colors and hand it to paletteOf, which alone
 * knows how colours map to palette roles. Nothing here keeps state.
 */
#include "colorschemechoice.h"

namespace ColorSchemeChoice {

namespace {
constexpr uint portalPrefersDark = 1;
constexpr uint portalPrefersLight = 2;

// Every field must be set before paletteOf: a QColor left alone is an invalid colour, not a
// fallback to the platform's.
struct Colors {
    QColor window, windowText, base, alternateBase, text, button, buttonText, highlight, highlightedText,
        link, linkVisited, toolTipBase, toolTipText, placeholder, disabledText, light, midlight, mid, dark,
        shadow;
};

QPalette paletteOf(const Colors &c)
{
    // The order is fixed by QPalette's constructor. The second c.light stands for the bright text,
    // which is set to red below.
    QPalette p(c.windowText, c.button, c.light, c.dark, c.mid, c.text, c.light, c.base, c.window);
    p.setColor(QPalette::Midlight, c.midlight);
    p.setColor(QPalette::Shadow, c.shadow);
    p.setColor(QPalette::AlternateBase, c.alternateBase);
    p.setColor(QPalette::ButtonText, c.buttonText);
    p.setColor(QPalette::BrightText, Qt::red);
    p.setColor(QPalette::Highlight, c.highlight);
    p.setColor(QPalette::HighlightedText, c.highlightedText);
    p.setColor(QPalette::Link, c.link);
    p.setColor(QPalette::LinkVisited, c.linkVisited);
    p.setColor(QPalette::ToolTipBase, c.toolTipBase);
    p.setColor(QPalette::ToolTipText, c.toolTipText);
    p.setColor(QPalette::PlaceholderText, c.placeholder);
    // setColor without a group writes the active, inactive and disabled groups alike, so these
    // disabled exceptions have to come after the general roles.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, c.disabledText);
    // A disabled field takes the window's colour and so looks flat rather than open for typing.
    p.setColor(QPalette::Disabled, QPalette::Base, c.window);
    p.setColor(QPalette::Disabled, QPalette::Highlight, c.mid);
    return p;
}
} // namespace

Scheme decide(PortalValue portal, PlatformAnswer platform)
{
    // An empty optional equals no number, so a missing portal, a 0 and an unlisted value all pass
    // both tests and leave it to the platform.
    if (portal == portalPrefersDark)
        return Scheme::Dark;
    if (portal == portalPrefersLight)
        return Scheme::Light;
    // Unknown counts as light.
    return platform == PlatformAnswer::Dark ? Scheme::Dark : Scheme::Light;
}

bool isDark(const QPalette &palette)
{
    // The dark palette below compares 53 with 238 and is dark; the light one compares 239 with 0
    // and isn't. Equal lightness counts as light.
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

QPalette darkPalette()
{
    // Fusion's shapes in greys close to GNOME's and KDE's dark themes.
    Colors c;
    c.window = QColor(0x35, 0x35, 0x35);
    c.windowText = QColor(0xee, 0xee, 0xee);
    c.base = QColor(0x24, 0x24, 0x24);
    c.alternateBase = QColor(0x2c, 0x2c, 0x2c);
    c.text = c.windowText;
    c.button = QColor(0x3c, 0x3c, 0x3c);
    c.buttonText = c.windowText;
    c.highlight = QColor(0x35, 0x84, 0xe4);
    c.highlightedText = Qt::white;
    c.link = QColor(0x78, 0xae, 0xed);
    c.linkVisited = QColor(0xb0, 0x8c, 0xe8);
    // Darker than the window's 0x35, so tooltips, and the permission bar that borrows this role,
    // stand apart from it.
    c.toolTipBase = QColor(0x1e, 0x1e, 0x1e);
    c.toolTipText = c.windowText;
    c.placeholder = QColor(0x99, 0x99, 0x99);
    c.disabledText = QColor(0x80, 0x80, 0x80);
    c.light = QColor(0x55, 0x55, 0x55);
    c.midlight = QColor(0x48, 0x48, 0x48);
    // Also the disabled selection, drawn on a disabled field of 0x35, so it has to differ from the
    // window's grey.
    c.mid = QColor(0x5a, 0x5a, 0x5a);
    c.dark = QColor(0x20, 0x20, 0x20);
    c.shadow = QColor(0x10, 0x10, 0x10);
    return paletteOf(c);
}

QPalette lightPalette()
{
    // Fusion's own light colours.
    Colors c;
    c.window = QColor(0xef, 0xef, 0xef);
    c.windowText = Qt::black;
    c.base = Qt::white;
    c.alternateBase = QColor(0xf7, 0xf7, 0xf7);
    c.text = Qt::black;
    // A copy, so window has to be set first.
    c.button = c.window;
    c.buttonText = Qt::black;
    c.highlight = QColor(0x30, 0x8c, 0xc6);
    c.highlightedText = Qt::white;
    c.link = Qt::blue;
    c.linkVisited = Qt::magenta;
    c.toolTipBase = QColor(0xff, 0xff, 0xdc);
    c.toolTipText = Qt::black;
    c.placeholder = QColor(0x7f, 0x7f, 0x7f);
    c.disabledText = QColor(0x78, 0x78, 0x78);
    c.light = Qt::white;
    c.midlight = QColor(0xca, 0xca, 0xca);
    c.mid = QColor(0xb8, 0xb8, 0xb8);
    c.dark = QColor(0x9f, 0x9f, 0x9f);
    c.shadow = QColor(0x76, 0x76, 0x76);
    return paletteOf(c);
}

} // namespace ColorSchemeChoice
