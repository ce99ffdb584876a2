#include "acceptlanguage.h"

namespace {
bool isLetters(const QString &text)
{
    for (const QChar c : text) {
        if (!(c >= QLatin1Char('a') && c <= QLatin1Char('z')) &&
            !(c >= QLatin1Char('A') && c <= QLatin1Char('Z')))
            return false;
    }
    return !text.isEmpty();
}

bool isDigits(const QString &text)
{
    for (const QChar c : text) {
        if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            return false;
    }
    return !text.isEmpty();
}

// "language" or "language-REGION", as browsers send them: the script a locale may name
// (ja-Jpan-JP) and variants are left out, and so are C and POSIX, which name no language.
QString browserTag(const QString &name)
{
    // A POSIX name's encoding and modifier (ja_JP.UTF-8, de_DE@euro) say nothing of the language.
    QString tag = name.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
    const QStringList parts = tag.replace(QLatin1Char('_'), QLatin1Char('-')).split(QLatin1Char('-'));
    const QString language = parts.first().toLower();
    if (language.size() < 2 || language.size() > 3 || !isLetters(language))
        return {};
    for (int i = 1; i < parts.size(); ++i) {
        const QString &part = parts.at(i);
        if ((part.size() == 2 && isLetters(part)) || (part.size() == 3 && isDigits(part)))
            return language + QLatin1Char('-') + part.toUpper();
        if (!(part.size() == 4 && isLetters(part)))
            break;
    }
    return language;
}

QString languageOf(const QString &tag)
{
    return tag.section(QLatin1Char('-'), 0, 0);
}
} // namespace

namespace AcceptLanguage {

QStringList languages(const QStringList &uiLanguages)
{
    QStringList tags;
    for (const QString &name : uiLanguages) {
        const QString tag = browserTag(name);
        if (!tag.isEmpty() && !tags.contains(tag))
            tags << tag;
    }
    QStringList languages;
    for (int i = 0; i < tags.size(); ++i) {
        const QString &tag = tags.at(i);
        languages << tag;
        // The language itself after the last of its regional forms in a row, unless the
        // desktop names it elsewhere.
        const QString language = languageOf(tag);
        if (language != tag && !tags.contains(language) &&
            (i + 1 == tags.size() || languageOf(tags.at(i + 1)) != language))
            languages << language;
    }
    // A desktop without a language (C, POSIX) gets what an English one gets; any other
    // still reads English where a site has nothing in its own languages.
    if (languages.isEmpty())
        languages << QStringLiteral("en-US");
    if (!languages.contains(QLatin1String("en")))
        languages << QStringLiteral("en");
    return languages;
}

QString header(const QStringList &languages)
{
    QString header;
    for (int i = 0; i < languages.size(); ++i) {
        if (i > 0)
            header += QStringLiteral(",%1;q=0.%2").arg(languages.at(i)).arg(qMax(10 - i, 1));
        else
            header += languages.at(i);
    }
    return header;
}

} // namespace AcceptLanguage
