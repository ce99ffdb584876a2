#pragma once

#include <QString>
#include <QStringList>

// The languages a page is told the user reads, as a browser on the same desktop tells
// it: the desktop's languages in their order, a regional form followed by its language
// (ja-JP, ja), English last where the desktop names none, and each after the first
// weighted a step less than the one before (ja-JP,ja;q=0.9,en;q=0.8).
class AcceptLanguage
{
public:
    // From the desktop's languages, most wanted first, as QLocale::uiLanguages() gives
    // them (BCP 47; POSIX names such as ja_JP.UTF-8 are read too).
    explicit AcceptLanguage(const QStringList &uiLanguages);

    // Most wanted first, without weights: what a page reads in navigator.languages.
    QStringList languages() const { return m_languages; }
    // The Accept-Language header's value.
    QString header() const;

private:
    QStringList m_languages;
};
