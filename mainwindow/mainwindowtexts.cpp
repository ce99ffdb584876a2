#include "mainwindowtexts.h"

// One line a text, its name and its words together, read as a catalogue; clang-format
// would spread each over four lines.
// clang-format off
namespace MainWindowTexts {

QString idBox() { return QStringLiteral("TwitchID入力欄"); }
QString idFieldName() { return QStringLiteral("TwitchID"); }
QString open() { return QStringLiteral("開く(&O)"); }
QString openName() { return QStringLiteral("開く"); }
QString back() { return QStringLiteral("戻る(&B)"); }
QString backName() { return QStringLiteral("戻る"); }

} // namespace MainWindowTexts
// clang-format on
