#pragma once

#include <QByteArray>

class QWebEngineProfile;

// How clips drawn smaller than their frames are scaled on the software path. There the
// engine's compositor scales every video frame on the CPU. Engines from Chromium 134
// (Qt WebEngine 6.10) do it with Skia's bilinear raster-pipeline stage, which the GCC
// that builds Debian's engine turns into lane-by-lane code: on a 1080p60 clip in the
// default window the compositor thread alone then costs 0.4–0.7 CPU-s per s and, on two
// cores, drops frames. The same engines honour image-rendering: pixelated on a video,
// which takes Skia's plain gather stage instead, at about half the cost. So on them,
// while a clip is drawn smaller than its frames (in no direction larger), its picture is
// sampled nearest. A clip drawn at its own size needs no scaling, and one drawn larger
// keeps the smooth scaling that enlarging needs. Older engines draw through Skia's
// cheaper legacy filter and ignore the property for video, so they are left as they are.
namespace VideoScaling {

// True for the engines that honour image-rendering on video, by their Chromium version
// ("134.0.6998.208").
bool engineHonoursPixelated(const QByteArray &chromiumVersion);

// Gives the profile's pages the script, where pages are drawn in software and the
// engine honours the property; otherwise leaves the profile alone.
void apply(QWebEngineProfile *profile);

} // namespace VideoScaling
