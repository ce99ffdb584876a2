#include "permissiontexts.h"

// One line a text, its name and its words together, read as a catalogue; clang-format
// would spread each over four lines.
// clang-format off
namespace PermissionTexts {

QString wish(SiteFeature feature)
{
    switch (feature) {
    case SiteFeature::Notifications:
        return QStringLiteral("通知の表示");
    case SiteFeature::Geolocation:
        return QStringLiteral("現在地の使用");
    case SiteFeature::Microphone:
        return QStringLiteral("マイクの使用");
    case SiteFeature::Camera:
        return QStringLiteral("カメラの使用");
    case SiteFeature::CameraAndMicrophone:
        return QStringLiteral("カメラとマイクの使用");
    case SiteFeature::ScreenShare:
        return QStringLiteral("画面の共有");
    case SiteFeature::ScreenAndAudioShare:
        return QStringLiteral("画面と音声の共有");
    case SiteFeature::MouseLock:
        return QStringLiteral("マウス ポインターの固定");
    case SiteFeature::Clipboard:
        return QStringLiteral("クリップボードの読み取りと書き込み");
    case SiteFeature::LocalFonts:
        return QStringLiteral("パソコンのフォントの使用");
    case SiteFeature::Unknown:
        break;
    }
    return QStringLiteral("機能の使用");
}

QString question(const QString &site, SiteFeature feature) { return QStringLiteral("%1 が%2を求めています。").arg(site, wish(feature)); }
QString allow() { return QStringLiteral("許可"); }
QString block() { return QStringLiteral("ブロック"); }
QString barName() { return QStringLiteral("サイトからの許可の確認"); }

} // namespace PermissionTexts
// clang-format on
