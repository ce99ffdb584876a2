#pragma once

#include "sitefeature.h"

#include <QString>

// Every word the permissions room puts in front of the user, in one place.
namespace PermissionTexts {

// "通知の表示"
QString wish(SiteFeature feature);
// "www.example.com が通知の表示を求めています。"
QString question(const QString &site, SiteFeature feature);
QString allow();
QString block();
// The bar as a screen reader names it.
QString barName();

} // namespace PermissionTexts
