/*
 * Returns the Japanese wording itself, compiled in, with no state and no catalogue looked up at
 * run time. The nested namespaces keep equal names apart: title(), cancel(), back() and reload()
 * exist more than once, and changing one leaves its namesakes as they were. Texts with a variable
 * part carry numbered markers that arg() fills, and a single arg() call does not look for markers
 * in what it has just put in. The literals hold Japanese characters directly, so the file's
 * encoding has to be the one the compiler expects.
 */
#include "pagetexts.h"

// One line a text, its name and its words together, read as a catalogue; clang-format
// would spread each over four lines.
// clang-format off
namespace PageTexts {

namespace {
// Only video and audio are told apart, so false means audio; images have texts of their own. The
// word goes into the three media texts of Menu.
QString mediaWord(bool video) { return video ? QStringLiteral("動画") : QStringLiteral("音声"); }
} // namespace

namespace Menu {
QString back() { return QStringLiteral("戻る"); }
QString forward() { return QStringLiteral("進む"); }
QString reload() { return QStringLiteral("再読み込み"); }
// By menu convention the … marks an item that asks for something more, such as a file name, before
// it acts.
QString savePage() { return QStringLiteral("名前を付けて保存…"); }
QString print() { return QStringLiteral("印刷…"); }
QString viewSource() { return QStringLiteral("ページのソースを表示"); }
QString inspect() { return QStringLiteral("検証"); }
QString exitFullScreen() { return QStringLiteral("全画面表示を終了"); }
QString openLinkInNewWindow() { return QStringLiteral("新しいウィンドウで開く"); }
QString saveLink() { return QStringLiteral("名前を付けてリンク先を保存…"); }
QString copyLinkAddress() { return QStringLiteral("リンクのアドレスをコピー"); }
QString openImageInNewWindow() { return QStringLiteral("新しいウィンドウで画像を開く"); }
QString saveImage() { return QStringLiteral("名前を付けて画像を保存…"); }
QString copyImage() { return QStringLiteral("画像をコピー"); }
QString copyImageAddress() { return QStringLiteral("画像のアドレスをコピー"); }
// Play and pause, like mute and unmute, are separate texts: the caller picks the one that fits the
// media's state, which is not known here.
QString play() { return QStringLiteral("再生"); }
QString pause() { return QStringLiteral("一時停止"); }
QString mute() { return QStringLiteral("ミュート"); }
QString unmute() { return QStringLiteral("ミュート解除"); }
QString loop() { return QStringLiteral("ループ再生"); }
QString showControls() { return QStringLiteral("コントロールを表示"); }
// For video the marker becomes 動画, giving 新しいウィンドウで動画を開く; for audio it becomes 音声.
QString openMediaInNewWindow(bool video) { return QStringLiteral("新しいウィンドウで%1を開く").arg(mediaWord(video)); }
QString saveMedia(bool video) { return QStringLiteral("名前を付けて%1を保存…").arg(mediaWord(video)); }
QString copyMediaAddress(bool video) { return QStringLiteral("%1のアドレスをコピー").arg(mediaWord(video)); }
QString undo() { return QStringLiteral("元に戻す"); }
QString redo() { return QStringLiteral("やり直し"); }
QString cut() { return QStringLiteral("切り取り"); }
QString copy() { return QStringLiteral("コピー"); }
QString paste() { return QStringLiteral("貼り付け"); }
QString pasteAsPlainText() { return QStringLiteral("書式なしで貼り付け"); }
QString deleteSelection() { return QStringLiteral("削除"); }
QString selectAll() { return QStringLiteral("すべて選択"); }
} // namespace Menu

namespace Dialog {
QString title(const QString &host)
{
    // Without this case an empty host would leave a title that starts with a space and names
    // nobody.
    if (host.isEmpty())
        return QStringLiteral("このページの内容");
    return QStringLiteral("%1 の内容").arg(host);
}

QString ok() { return QStringLiteral("OK"); }
QString cancel() { return QStringLiteral("キャンセル"); }
QString stopDialogs() { return QStringLiteral("このページでこれ以上ダイアログを表示しない"); }
// For the leave question PageDialogs::ask() takes the title, the text and the accept button from
// here and drops the engine's message. The three belong together: the title asks, the text gives
// the risk, and leave() answers the title with its own verb.
QString leaveTitle() { return QStringLiteral("このサイトから移動しますか？"); }
QString leaveText() { return QStringLiteral("行った変更が保存されない可能性があります。"); }
QString leave() { return QStringLiteral("移動"); }
} // namespace Dialog

namespace SignIn {
QString title() { return QStringLiteral("ログイン"); }

QString siteText(const QString &host, const QString &realm)
{
    // The host is filled in before the realm is appended, and the realm gets an arg() of its own.
    // A realm that happens to contain %1 is therefore shown as it is and does not take the host's
    // place.
    const QString asked = QStringLiteral("%1 にログインしてください。").arg(host);
    if (realm.isEmpty())
        return asked;
    // The realm goes on a second line inside 「」 and is introduced as the site's message, so its
    // words are not taken for the browser's.
    return asked + QStringLiteral("\nサイトからのメッセージ: 「%1」").arg(realm);
}

QString proxyText(const QString &proxy) { return QStringLiteral("プロキシ %1 にログインしてください。").arg(proxy); }
QString userName() { return QStringLiteral("ユーザー名"); }
QString password() { return QStringLiteral("パスワード"); }
QString signIn() { return QStringLiteral("ログイン"); }
QString cancel() { return QStringLiteral("キャンセル"); }
} // namespace SignIn

namespace Find {
QString field() { return QStringLiteral("ページ内を検索"); }
QString previous() { return QStringLiteral("前へ"); }
QString previousTip() { return QStringLiteral("前の一致 (Shift+Enter)"); }
QString next() { return QStringLiteral("次へ"); }
QString nextTip() { return QStringLiteral("次の一致 (Enter)"); }
QString close() { return QStringLiteral("検索バーを閉じる"); }
QString closeTip() { return QStringLiteral("検索バーを閉じる (Esc)"); }
QString noMatch() { return QStringLiteral("一致なし"); }
// Each arg() fills the lowest marker left: with 2 and 5 the first call gives "2/%2件" and the
// second "2/5件".
QString count(int active, int total) { return QStringLiteral("%1/%2件").arg(active).arg(total); }
// Three digits on each side: a total of 1000 or more makes a longer text than this one. It has to
// keep the form of count(), or the width measured from it no longer fits.
QString widestCount() { return QStringLiteral("000/000件"); }
QString barName() { return QStringLiteral("ページ内検索"); }
QString countName() { return QStringLiteral("一致した数"); }
} // namespace Find

namespace Crash {
QString heading() { return QStringLiteral("このページを表示中に問題が発生しました"); }
QString killed() { return QStringLiteral("ページを表示するプロセスが強制終了されました。"); }
QString crashed() { return QStringLiteral("ページを表示するプロセスがクラッシュしました。"); }
// The code is written in decimal with its sign, so -1 shows as 終了コード -1.
QString abnormal(int exitCode) { return QStringLiteral("ページを表示するプロセスが異常終了しました（終了コード %1）。").arg(exitCode); }
// In a button's text &R makes R the shortcut letter; it stands in brackets because the Japanese
// label has no Latin letter to underline. The name below leaves it out.
QString reload() { return QStringLiteral("再読み込み(&R)"); }
QString reloadName() { return QStringLiteral("再読み込み"); }
} // namespace Crash

namespace Unsafe {
QString heading() { return QStringLiteral("この接続は安全ではありません"); }
// The adjacent literals become one string at compile time, before arg() runs, so a marker could
// stand in any of them.
QString explanation(const QString &host) { return QStringLiteral( "%1 との接続が安全ではないため、あなたの情報を守るためにページを表示しませんでした。" "第三者がこのサイトとのやり取りを盗み見たり書き換えたりしようとしている" "可能性があります。") .arg(host); }
QString untrustedIssuer() { return QStringLiteral("このサイトの証明書は、信頼できる発行元が発行したものではありません。"); }
QString outOfDate() { return QStringLiteral("このサイトの証明書は有効期限が切れているか、まだ有効になっていません。" "お使いのコンピューターの日付と時刻が正しいかどうかも確かめてください。"); }
// The host here is the one the page was asked for, not the name written in the certificate.
QString otherName(const QString &host) { return QStringLiteral( "このサイトの証明書は %1 のものではなく、別の名前のサイトのために作られたものです。") .arg(host); }
QString revoked() { return QStringLiteral("このサイトの証明書は、発行元によって取り消されています。"); }
// The description is inserted in whatever language it comes. An empty one would leave bare
// brackets, which is why UnsafeConnectionNotice falls back to the engine's error string first.
QString other(const QString &description) { return QStringLiteral("このサイトの証明書に問題があります（%1）。").arg(description); }
QString back() { return QStringLiteral("戻る"); }
QString backName() { return QStringLiteral("前のページに戻る"); }
// The &R is for the button's face only; retryName() goes to assistive tools, where the marker
// would be part of the name.
QString retry() { return QStringLiteral("再読み込み(&R)"); }
QString retryName() { return QStringLiteral("再読み込み"); }
} // namespace Unsafe

namespace DevTools {
QString title(const QString &pageTitle) { return pageTitle.isEmpty() ? QStringLiteral("開発者ツール") : QStringLiteral("開発者ツール - %1").arg(pageTitle); }
} // namespace DevTools

namespace FullScreen {
QString exitHint() { return QStringLiteral("全画面表示を終了するには Esc キーを押してください"); }
} // namespace FullScreen

namespace Print {
QString title() { return QStringLiteral("印刷"); }
QString printFailed() { return QStringLiteral("ページを印刷できませんでした。"); }
// The path is on a line of its own, so a long one does not break up the sentence. PagePrinter
// passes it with the platform's separators.
QString pdfFailed(const QString &file) { return QStringLiteral("PDF ファイルを保存できませんでした。\n%1").arg(file); }
} // namespace Print

} // namespace PageTexts
// clang-format on
