#include "windowcolorscheme.h"

#include <QApplication>
#include <QEvent>
#include <QScopedValueRollback>
#include <QStyle>
#include <QStyleHints>
#include <QWidget>

#include <optional>

namespace WindowColorScheme {

namespace {
std::optional<QPalette> platformPalette;

// Style sheets take their palette(...) colours when they are applied: given again when
// a widget's palette changes, they take the new ones.
class StyleSheetRefresh : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::PaletteChange && !m_refreshing && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            if (!widget->styleSheet().isEmpty()) {
                const QScopedValueRollback<bool> refreshing(m_refreshing, true);
                widget->setStyleSheet(widget->styleSheet());
            }
        }
        return false;
    }

private:
    bool m_refreshing = false;
};
} // namespace

void apply(ColorSchemeChoice::Scheme scheme)
{
    if (!platformPalette) {
        platformPalette = QGuiApplication::palette();
        qApp->installEventFilter(new StyleSheetRefresh(qApp));
    }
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
