#include "inputmethodchoice.h"

namespace InputMethodChoice {

namespace {

// Qt 6.7 speaks the text-input protocol that sway and GNOME offer: from then on a
// Wayland client with no module named gets the compositor's input method.
bool waylandInputMethodBuiltIn(const Situation &s)
{
    return s.platform == Platform::Wayland && s.qt >= QVersionNumber(6, 7);
}

} // namespace

bool hasPlugin(const QStringList &plugins, const QString &module)
{
    const QString key = module.section(QLatin1Char(':'), 0, 0).trimmed();
    return !key.isEmpty() && plugins.contains(key, Qt::CaseInsensitive);
}

bool environmentServes(const Situation &s)
{
    if (s.requested.isNull())
        return waylandInputMethodBuiltIn(s);
    // The user's own choice, where it works; "none" asks for no input method at all.
    return hasPlugin(s.plugins, s.requested) ||
        s.requested.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0;
}

Choice decide(const Situation &s)
{
    if (s.running == Framework::None || environmentServes(s))
        return {};
    const QString ibus = QStringLiteral("ibus");
    if (s.running == Framework::Fcitx5) {
        for (const QString &own : {QStringLiteral("fcitx5"), QStringLiteral("fcitx")}) {
            if (hasPlugin(s.plugins, own))
                return {own, false};
        }
        // fcitx5 answers ibus's protocol as well.
        if (hasPlugin(s.plugins, ibus))
            return {ibus, true};
        return {};
    }
    if (hasPlugin(s.plugins, ibus))
        return {ibus, false};
    return {};
}

} // namespace InputMethodChoice
