#pragma once

#include "eventwait.h"
#include "faketwitch.h"

#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineProfile>

// Proof that nothing more is on its way to the fake site from what the program did so
// far: a marker page, loaded in a page of its own on the program's profile, has reached
// the site and come back. Every request the program started before it had its head start
// on the same network stack, so the site has logged it by then. The program's own pages
// are left alone (a navigation there would cancel one still in flight, and hide it).
// Returns false when the marker never came back.
inline bool passMarker(QWebEngineProfile *profile, FakeTwitch *site, int timeoutMs = 20000)
{
    static int count = 0;
    const QString target = QStringLiteral("/_marker/%1").arg(++count);
    QWebEnginePage page(profile);
    QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
    page.load(QUrl(QStringLiteral("https://www.twitch.tv") + target));
    return EventWait::until([&] { return !loaded.isEmpty() && site->hasTarget(target); }, timeoutMs) &&
        loaded.first().first().toBool();
}

// A marker's request, not one of the program's own.
inline bool isMarker(const FakeTwitch::Request &request)
{
    return request.target().startsWith(QLatin1String("/_marker/"));
}
