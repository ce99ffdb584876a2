/*
 * Turns a suggested name into a single usable file name and finds a variant of it that is free.
 * safe() cuts the path, replaces characters, trims and then shortens; unique() offers numbered()
 * forms to the caller's taken() and does not look at the disk itself. Shortening and numbering
 * both split the name with extensionOf(), so an ending such as ".tar.gz" stays in one piece.
 */
#include "downloadname.h"

#include <QDateTime>

namespace DownloadName {

namespace {
// Room below the usual 255-byte limit for " (nnn)" and the temporary suffixes.
constexpr int maxNameBytes = 200;
constexpr int maxNumber = 999;

// Second extensions that Chromium keeps together with the one before them.
const char *const compressionSuffixes[] = {"bz", "bz2", "gz", "lz", "lzma", "lzo", "xz", "z", "zst"};

bool forbidden(QChar c)
{
    // The separators are not listed because safe() has cut the name after the last one before it
    // asks.
    return c.unicode() < 0x20 || c.unicode() == 0x7f || QStringView(u"<>:\"|?*").contains(c);
}

bool isCompressionSuffix(QStringView ext)
{
    for (const char *s : compressionSuffixes) {
        if (ext.compare(QLatin1String(s), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString trimmedOfDotsAndSpaces(QString s)
{
    // Only the ends are stripped: " ..a. b. " becomes "a. b". A name of nothing but dots and
    // spaces comes out empty, which safe() replaces.
    auto strip = [](QChar c) { return c == QLatin1Char('.') || c.isSpace(); };
    qsizetype from = 0;
    while (from < s.size() && strip(s.at(from)))
        ++from;
    qsizetype to = s.size();
    while (to > from && strip(s.at(to - 1)))
        --to;
    return s.mid(from, to - from);
}

QString shortened(const QString &name)
{
    if (name.toUtf8().size() <= maxNameBytes)
        return name;
    const QString ext = extensionOf(name);
    QString stem = name.left(name.size() - ext.size());
    // The limit counts UTF-8 bytes, not characters: 100 characters of 3 bytes each with ".pdf" are
    // cut to 65, since 195 + 4 fits into 200 and 198 + 4 does not.
    const int extBytes = int(ext.toUtf8().size());
    // Whole characters only, so no surrogate pair is split.
    while (!stem.isEmpty() && stem.toUtf8().size() + extBytes > maxNameBytes) {
        stem.chop(1);
        // A high surrogate at the end has just lost its other half, so it goes too.
        if (!stem.isEmpty() && stem.back().isHighSurrogate())
            stem.chop(1);
    }
    // An extension that leaves no room for a stem is dropped with it.
    return stem.isEmpty() ? fallbackName() : stem + ext;
}
} // namespace

QString fallbackName()
{
    return QStringLiteral("download");
}

QString safe(const QString &suggested)
{
    QString name = suggested;
    // Each search gives -1 when it finds nothing, so the larger value is the last separator of
    // either kind: "a/b\c?.txt" leaves "c?.txt", later "c_.txt".
    const qsizetype lastSeparator =
        std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (lastSeparator >= 0)
        name = name.mid(lastSeparator + 1);
    for (QChar &c : name) {
        if (forbidden(c))
            c = QLatin1Char('_');
    }
    name = trimmedOfDotsAndSpaces(name);
    if (name.isEmpty())
        return fallbackName();
    return shortened(name);
}

QString extensionOf(const QString &name)
{
    // Covers both no dot (-1) and a leading dot only (0), and keeps the next search from starting
    // at a negative index.
    const qsizetype last = name.lastIndexOf(QLatin1Char('.'));
    if (last <= 0)
        return QString();
    // In "a.tar.gz" the dots are at 1 and 5, a distance of 4, so ".tar.gz" is returned. In
    // "a.12345.gz" the distance is 6 and only ".gz" is.
    const qsizetype before = name.lastIndexOf(QLatin1Char('.'), last - 1);
    // A second extension of 1 to 4 characters goes with a compression suffix, as in ".tar.gz".
    if (before > 0 && last - before > 1 && last - before <= 5 &&
        isCompressionSuffix(QStringView(name).mid(last + 1)))
        return name.mid(before);
    return name.mid(last);
}

QString numbered(const QString &name, int n)
{
    if (n == 0)
        return name;
    const QString ext = extensionOf(name);
    return name.left(name.size() - ext.size()) + QStringLiteral(" (%1)").arg(n) + ext;
}

QString unique(const QString &name, const std::function<bool(const QString &)> &taken)
{
    for (int n = 0; n <= maxNumber; ++n) {
        const QString candidate = numbered(name, n);
        if (!taken(candidate))
            return candidate;
    }
    // Reached after 1000 refused candidates, 0 to 999. The loop below has no upper bound and ends
    // only when taken() returns false.
    const QString ext = extensionOf(name);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral(" yyyyMMdd-hhmmsszzz"));
    const QString stem = name.left(name.size() - ext.size()) + stamp;
    for (int n = 0;; ++n) {
        const QString candidate = numbered(stem + ext, n);
        if (!taken(candidate))
            return candidate;
    }
}

} // namespace DownloadName
