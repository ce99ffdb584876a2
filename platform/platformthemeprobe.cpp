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
    return PlatformThemeChoice::decide(
        PlatformThemeChoice::current(QProcessEnvironment::systemEnvironment(), arguments), [] {
            return SessionBus::offers(QStringLiteral("org.freedesktop.portal.Desktop"), busReplyTimeoutMs);
        });
}

} // namespace PlatformThemeProbe
