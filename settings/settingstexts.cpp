#include "settingstexts.h"

// One line a text, its name and its words together, read as a catalogue; clang-format
// would spread each over four lines.
// clang-format off
namespace SettingsTexts {

QString notLoaded() { return QStringLiteral("設定ファイル「%1」を読み込めませんでした。\n%2"); }
QString notSavedUnreadable() { return QStringLiteral("設定ファイル「%1」を読み込めないため、保存しませんでした。" "上書きすると元の内容が失われます。\n%2"); }
QString notSaved() { return QStringLiteral("設定ファイル「%1」に保存できませんでした。\n%2"); }
QString wouldLoseUnread() { return QStringLiteral("読み込めなかったファイルです。上書きすると元の内容が失われます。"); }
QString notRestored(const QString &reason, const QString &restoreError) { return QStringLiteral("%1\n元の内容にも戻せませんでした: %2").arg(reason, restoreError); }

} // namespace SettingsTexts
// clang-format on
