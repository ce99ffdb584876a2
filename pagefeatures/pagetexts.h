#pragma once

#include <QString>

// Every word the page's features put in front of the user, in one place: the page's
// context menu, its dialogs and the sign-in prompt (where the engine has English ones of
// its own, and Qt ships no Japanese catalogue for it), and the find bar, the crash and
// unsafe connection notices, the developer tools' window, the fullscreen hint and printing.
namespace PageTexts {

// The page's context menu, in the order a browser shows its items.
namespace Menu {
QString back();
QString forward();
QString reload();
QString savePage();
QString print();
QString viewSource();
QString inspect();
QString exitFullScreen();

QString openLinkInNewWindow();
QString saveLink();
QString copyLinkAddress();

QString openImageInNewWindow();
QString saveImage();
QString copyImage();
QString copyImageAddress();

QString play();
QString pause();
QString mute();
QString unmute();
QString loop();
QString showControls();
// "動画" or "音声" go into these.
QString openMediaInNewWindow(bool video);
QString saveMedia(bool video);
QString copyMediaAddress(bool video);

QString undo();
QString redo();
QString cut();
QString copy();
QString paste();
QString pasteAsPlainText();
QString deleteSelection();
QString selectAll();
} // namespace Menu

// JavaScript's alert, confirm and prompt, and the question before leaving a page.
namespace Dialog {
// "www.twitch.tv の内容"; a page without a host (data:, file:) is "このページの内容".
QString title(const QString &host);
QString ok();
QString cancel();
QString stopDialogs();
QString leaveTitle();
QString leaveText();
QString leave();
} // namespace Dialog

// A site's or a proxy's request to sign in.
namespace SignIn {
QString title();
// What the site asks, with its realm as the site words it; realm may be empty.
QString siteText(const QString &host, const QString &realm);
QString proxyText(const QString &proxy);
QString userName();
QString password();
QString signIn();
QString cancel();
} // namespace SignIn

// The find-in-page bar.
namespace Find {
QString field();
QString previous();
QString previousTip();
QString next();
QString nextTip();
QString close();
QString closeTip();
QString noMatch();
// "2/5件"
QString count(int active, int total);
// The widest count the bar keeps room for.
QString widestCount();
QString barName();
QString countName();
} // namespace Find

// What a page shows when its renderer ended under it.
namespace Crash {
QString heading();
QString killed();
QString crashed();
QString abnormal(int exitCode);
QString reload();
QString reloadName();
} // namespace Crash

// What stands in a page's place when its certificate failed.
namespace Unsafe {
QString heading();
QString explanation(const QString &host);
QString untrustedIssuer();
QString outOfDate();
QString otherName(const QString &host);
QString revoked();
QString other(const QString &description);
QString back();
QString backName();
QString retry();
QString retryName();
} // namespace Unsafe

namespace DevTools {
// "開発者ツール - title"; an empty title gives the bare name.
QString title(const QString &pageTitle);
} // namespace DevTools

namespace FullScreen {
QString exitHint();
} // namespace FullScreen

namespace Print {
QString title();
QString printFailed();
QString pdfFailed(const QString &file);
} // namespace Print

} // namespace PageTexts
