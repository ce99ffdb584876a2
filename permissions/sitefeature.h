#pragma once

#include <QString>
#include <QUrl>

// What a site asks to use, the same on every Qt version (Qt 6.8 renamed its enum).
enum class SiteFeature {
    Notifications,
    Geolocation,
    Microphone,
    Camera,
    CameraAndMicrophone,
    ScreenShare,
    ScreenAndAudioShare,
    MouseLock,
    Clipboard,
    LocalFonts,
    Unknown,
};

namespace SiteFeatures {

// The site as a prompt names it: its host, with the port if not the scheme's default.
QString siteName(const QUrl &origin);
// "www.example.com が通知の表示を求めています。"
QString question(const QUrl &origin, SiteFeature feature);
// Answers are kept per origin (scheme, host, port), as the engine grants them.
QString originKey(const QUrl &origin);

} // namespace SiteFeatures
