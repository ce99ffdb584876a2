#pragma once

#include <QString>

// The words the browser layer puts in front of the user where the engine has its own
// English ones: the page's context menu, the page's dialogs and the sign-in prompt.
// Qt ships no Japanese catalogue for the engine, so these are ours, in one place.
namespace BrowserTexts {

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

} // namespace BrowserTexts
