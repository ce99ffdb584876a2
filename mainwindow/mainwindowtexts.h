#pragma once

#include <QString>

// Every word the main window itself puts in front of the user, in one place: the ID
// row's caption and buttons, and the names a screen reader gives them.
namespace MainWindowTexts {

QString idBox();
QString idFieldName();
// The buttons with their mnemonics, and as a screen reader names them.
QString open();
QString openName();
QString back();
QString backName();

} // namespace MainWindowTexts
