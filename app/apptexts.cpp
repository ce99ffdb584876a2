#include "apptexts.h"

// One line a text, its name and its words together, read as a catalogue; clang-format
// would spread each over four lines.
// clang-format off
namespace AppTexts {

QString noAnswer() { return QStringLiteral("Zentrova は既に起動していますが、応答がありません。\n" "しばらく待ってから、もう一度起動してください。"); }
QString unknownError() { return QStringLiteral("不明なエラーが発生しました"); }
QString startFailed(const QString &cause) { return QStringLiteral("起動できませんでした: %1").arg(cause); }

} // namespace AppTexts
// clang-format on
