/*
 * Builds the Japanese texts for downloads: status lines, button captions and accessible names.
 * Byte counts go through size(), which follows the default QLocale, so the number format can vary
 * while the words stay Japanese. failed() asks reasonText() first and takes an empty answer as the
 * sign to use unnamedReasonText() and show the number, so no named reason may have an empty text.
 */
#include "downloadtexts.h"

#include <QLocale>
#include <QWebEngineDownloadRequest>

// One line a text, its name and its words together, read as a catalogue; clang-format
// would spread each over four lines.
// clang-format off
namespace DownloadTexts {

namespace {
// The traditional format counts in steps of 1024 but writes kB and MB: 1536 bytes give 1.5 kB,
// with the locale's decimal sign.
QString size(qint64 bytes) { return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat); }

// Takes an int and not the enum, because codes without an enumerator arrive here as well.
QString reasonText(int reason)
{
    using R = QWebEngineDownloadRequest;
    switch (reason) {
    case R::FileFailed:
        return QStringLiteral("ファイルに書き込めませんでした");
    case R::FileAccessDenied:
        return QStringLiteral("保存先に書き込む権限がありません");
    case R::FileNoSpace:
        return QStringLiteral("ディスクの空き容量が足りません");
    case R::FileNameTooLong:
        return QStringLiteral("ファイル名が長すぎます");
    case R::FileTooLarge:
        return QStringLiteral("ファイルが大きすぎます");
    case R::FileVirusInfected:
        return QStringLiteral("ウイルスが検出されました");
    case R::FileTransientError:
        return QStringLiteral("一時的なエラーで保存できませんでした");
    case R::FileBlocked:
        return QStringLiteral("ファイルがブロックされました");
    case R::FileSecurityCheckFailed:
        return QStringLiteral("セキュリティ チェックに失敗しました");
    case R::FileTooShort:
        return QStringLiteral("ファイルが途中で終わっています");
    case R::FileHashMismatch:
        return QStringLiteral("ファイルの内容が一致しません");
    case R::NetworkFailed:
        return QStringLiteral("ネットワーク エラーが発生しました");
    case R::NetworkTimeout:
        return QStringLiteral("ネットワークがタイムアウトしました");
    case R::NetworkDisconnected:
        return QStringLiteral("ネットワークが切断されました");
    case R::NetworkServerDown:
        return QStringLiteral("サーバーが応答しません");
    case R::NetworkInvalidRequest:
        return QStringLiteral("無効なリクエストです");
    case R::ServerFailed:
        return QStringLiteral("サーバーでエラーが発生しました");
    case R::ServerBadContent:
        return QStringLiteral("サーバーにファイルがありません");
    case R::ServerUnauthorized:
        return QStringLiteral("認証が必要です");
    case R::ServerCertProblem:
        return QStringLiteral("サーバーの証明書に問題があります");
    case R::ServerForbidden:
        return QStringLiteral("アクセスが拒否されました");
    case R::ServerUnreachable:
        return QStringLiteral("サーバーに接続できません");
    case R::UserCanceled:
        return QStringLiteral("キャンセルされました");
    // NoReason ends up here too; DownloadItem can pass it when the state is interrupted and no
    // reason was given.
    default:
        return QString();
    }
}

// Chromium reasons that Qt passes on without a name of its own; Qt's text for them is
// not about them (6.4 gives "Download canceled by the user" for a cut-off transfer).
QString unnamedReasonText(int reason)
{
    // Plain numbers, since the enum has no names for these. A code not listed still gets a text,
    // and failed() adds the number, so unknown ones can be told apart.
    switch (reason) {
    case 31:
        return QStringLiteral("サーバーが途中からのダウンロードに対応していません");
    case 38:
        return QStringLiteral("サーバーとの接続が途中で切れました");
    case 39:
        return QStringLiteral("別のサイトへ転送されました");
    default:
        return QStringLiteral("不明なエラーです");
    }
}
} // namespace

QString progress(qint64 received, qint64 total)
{
    // Zero is treated like a negative total, so a missing length never shows as "/ 0". With
    // 1048576 of 2097152 bytes the line ends in the sizes for 1.0 MB and 2.0 MB.
    if (total > 0)
        return QStringLiteral("ダウンロード中 %1 / %2").arg(size(received), size(total));
    return QStringLiteral("ダウンロード中 %1").arg(size(received));
}

QString completed(qint64 bytes) { return QStringLiteral("完了 %1").arg(size(bytes)); }
QString cancelled() { return QStringLiteral("キャンセルしました"); }

QString failed(int reason, const QString &engineText)
{
    const QString why = reasonText(reason);
    // Each arg() call fills the lowest marker left, so the text must come before the code. Reason
    // 38 ends in "（理由コード 38）", and engineText is left out on purpose here because it doesn't
    // describe such a reason.
    if (why.isEmpty())
        return QStringLiteral("失敗しました: %1（理由コード %2）").arg(unnamedReasonText(reason)).arg(reason);
    // Without this case the line would end in a pair of empty brackets.
    if (engineText.isEmpty())
        return QStringLiteral("失敗しました: ") + why;
    // One arg() call with both values fills the markers in a single pass, so a "%1" or "%2" inside
    // engineText stays as it is. Two chained calls could replace a marker that came in with the
    // first value.
    return QStringLiteral("失敗しました: %1（%2）").arg(why, engineText);
}

// From DownloadFolder the detail is either the system's error text or a path: the folder that
// could not be created, or the last name tried.
QString notSaved(const QString &detail) { return QStringLiteral("保存できませんでした（%1）").arg(detail); }
// The caption of the button, as opposed to cancelled(), the status after it took effect.
// DownloadRow uses the captions as accessible names too, so a change here alters both.
QString cancel() { return QStringLiteral("キャンセル"); }
QString open() { return QStringLiteral("開く"); }
QString showFolder() { return QStringLiteral("フォルダーを開く"); }
QString close() { return QStringLiteral("閉じる"); }
// The bar has its own text switched off, so this name is what tells a screen reader what it
// measures.
QString progressName() { return QStringLiteral("ダウンロードの進み具合"); }
QString barName() { return QStringLiteral("ダウンロード"); }

} // namespace DownloadTexts
// clang-format on
