/*
 * Builds the Japanese status lines for a download from byte counts and the engine's interrupt
 * reason. The functions keep no state and return a finished string. Sizes go through one helper,
 * so running and completed downloads are written alike, and a failure line grows from a fixed
 * opening by whatever details are known.
 */
#include "ui/downloadtext.h"

#include <QLocale>
#include <QWebEngineDownloadRequest>

namespace DownloadText {

namespace {
QString size(qint64 bytes)
{
    // The traditional format divides by 1024 but labels the units kB, MB and so on: 1536 bytes
    // become 1.5 kB, with the default locale's decimal sign.
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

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
    // The parameter is a plain int, so NoReason and values without a case end here; failed() takes
    // the empty string as nothing to add.
    default:
        return QString();
    }
}
} // namespace

QString progress(qint64 received, qint64 total)
{
    // A total of zero or below, such as the -1 Qt reports for an unknown size, leaves only the
    // received amount.
    if (total > 0)
        return QStringLiteral("ダウンロード中 %1 / %2").arg(size(received), size(total));
    return QStringLiteral("ダウンロード中 %1").arg(size(received));
}

QString completed(qint64 bytes)
{
    return QStringLiteral("完了 %1").arg(size(bytes));
}

QString cancelled()
{
    return QStringLiteral("キャンセルしました");
}

QString failed(int reason, const QString &engineText)
{
    // FileNoSpace with the engine text "X" gives 失敗しました: ディスクの空き容量が足りません（X）; either detail drops
    // out together with its punctuation when empty.
    QString text = QStringLiteral("失敗しました");
    const QString why = reasonText(reason);
    if (!why.isEmpty())
        text += QStringLiteral(": ") + why;
    if (!engineText.isEmpty())
        text += QStringLiteral("（%1）").arg(engineText);
    return text;
}

QString notSaved(const QString &detail)
{
    return QStringLiteral("保存できませんでした（%1）").arg(detail);
}

} // namespace DownloadText
