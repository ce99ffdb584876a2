#include "platformthemeprobe.h"

#include "platformthemechoice.h"
#include "sessionbus.h"

#include <QProcessEnvironment>

namespace PlatformThemeProbe {

namespace {
// A bus that doesn't answer this fast offers no portal worth a theme.
constexpr int busReplyTimeoutMs = 250;
} // namespace

QString theme(const QStringList &arguments)
{
    PlatformThemeChoice::Situation situation =
        PlatformThemeChoice::current(QProcessEnvironment::systemEnvironment(), arguments);
    if (PlatformThemeChoice::decide(situation).isEmpty())
        return QString();
    situation.portal =
        SessionBus::offers(QStringLiteral("org.freedesktop.portal.Desktop"), busReplyTimeoutMs);
    return PlatformThemeChoice::decide(situation);
}

} // namespace PlatformThemeProbe
