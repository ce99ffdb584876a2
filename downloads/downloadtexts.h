#pragma once

#include <QString>

// Every word the downloads room puts in front of the user, in one place, free of widgets
// so tests reach them.
namespace DownloadTexts {

// "ダウンロード中 1.2 MB / 3.4 MB"; total < 0 when the server gave no length.
QString progress(qint64 received, qint64 total);
QString completed(qint64 bytes);
QString cancelled();
// A failure in Japanese, with the engine's own reason text kept after it.
// reason is a QWebEngineDownloadRequest::DownloadInterruptReason, or a Chromium reason
// Qt has no name for: then the code is shown instead of Qt's text.
QString failed(int reason, const QString &engineText);
// The download could not be moved to its final name (or its folder not created).
QString notSaved(const QString &detail);

// The row's buttons, and the names a screen reader gives the bar and the row's parts.
QString cancel();
QString open();
QString showFolder();
QString close();
QString progressName();
QString barName();

} // namespace DownloadTexts
