#pragma once

#include <QString>
#include <QStringList>

// The languages a page is told the user reads, as a browser on the same desktop tells
// it: the desktop's languages in their order, a regional form followed by its language
// (ja-JP, ja), English last where the desktop names none, and each after the first
// weighted a step less than the one before (ja-JP,ja;q=0.9,en;q=0.8).
namespace AcceptLanguage {

// From the desktop's languages, most wanted first, as QLocale::uiLanguages() gives them
// (BCP 47; POSIX names such as ja_JP.UTF-8 are read too): the languages, most wanted
// first and without weights, as a page reads them in navigator.languages.
QStringList languages(const QStringList &uiLanguages);

// The Accept-Language header's value for those languages.
QString header(const QStringList &languages);

} // namespace AcceptLanguage
