#pragma once

#include <QString>

// Every word the settings room puts in front of the user, in one place. %1 is the
// settings file, %2 the reason, where a text has them.
namespace SettingsTexts {

QString notLoaded();
QString notSavedUnreadable();
QString notSaved();
// IniFile's reasons.
QString wouldLoseUnread();
QString notRestored(const QString &reason, const QString &restoreError);

} // namespace SettingsTexts
