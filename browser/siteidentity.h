#pragma once

#include <QString>

class QWebEngineProfile;

// How the program presents itself to sites: as the Chromium its engine is, in the form
// Chromium itself uses, on every release; and as reading the desktop's languages.
// Sites' bot filters refuse a user agent that names the toolkit, or that claims a Chrome
// whose client hints say otherwise.
namespace SiteIdentity {

// The engine's own user agent without Qt's QtWebEngine/x.y.z token, Chrome's version
// in the reduced form Chrome sends (Chrome/N.0.0.0, N the major of chromiumVersion).
QString userAgent(const QString &engineDefault, const QString &chromiumVersion);

// Sets the profile's user agent and the languages pages are told the user reads (from
// the desktop's languages); the client hints stay the engine's, which already match.
void apply(QWebEngineProfile *profile);

} // namespace SiteIdentity
