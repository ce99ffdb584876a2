#include "clipaddress.h"

#include <QUrl>

namespace ClipAddress {

namespace {
const QString clipsSuffix = QStringLiteral("/clips?filter=clips&range=all");

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.isValid() && b.isValid() && a.scheme() == b.scheme() && a.host() == b.host() &&
        a.port() == b.port() && a.userInfo().isEmpty() && b.userInfo().isEmpty();
}
} // namespace

QString baseAddress()
{
    return QStringLiteral("https://www.twitch.tv/");
}

QString clipsAddress(const QString &base, const QString &id)
{
    const QString composed = base + id + clipsSuffix;
    if (sameOrigin(QUrl(composed), QUrl(base)))
        return composed;
    // One path segment, behind a separator of its own when the base ends without one.
    const QString separator = base.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/");
    return base + separator + QString::fromLatin1(QUrl::toPercentEncoding(id)) + clipsSuffix;
}

bool historyAccepts(const QStringList &history, const QString &id)
{
    // QStringList::contains compares ordinally, as the history rule wants.
    return !history.contains(id, Qt::CaseSensitive);
}

} // namespace ClipAddress
