#include "windowcolorscheme.h"

#include <QApplication>
#include <QStyle>
#include <QStyleHints>

#include <optional>

namespace WindowColorScheme {

namespace {
std::optional<QPalette> platformPalette;
} // namespace

void apply(ColorSchemeChoice::Scheme scheme)
{
    if (!platformPalette)
        platformPalette = QGuiApplication::palette();
    const bool dark = scheme == ColorSchemeChoice::Scheme::Dark;
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QGuiApplication::styleHints()->setColorScheme(dark ? Qt::ColorScheme::Dark : Qt::ColorScheme::Light);
#endif
    // Windows' native style draws its controls in fixed light colours whatever the palette.
    if (dark && QApplication::style()->name() == QLatin1String("windowsvista"))
        QApplication::setStyle(QStringLiteral("Fusion"));
    QPalette palette;
    if (ColorSchemeChoice::isDark(*platformPalette) == dark)
        palette = *platformPalette;
    else
        palette = dark ? ColorSchemeChoice::darkPalette() : ColorSchemeChoice::lightPalette();
    QApplication::setPalette(palette);
}

} // namespace WindowColorScheme
