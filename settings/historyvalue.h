#pragma once

#include <QString>
#include <QStringList>

// The ID history as one INI value: every entry followed by ",".
// A line break inside an entry is stored as "," too, since a value can't
// span lines; like a comma in an ID, it splits the entry on the next load.
QString encodeHistory(const QStringList &items);

// Splits at ",", CR LF, lone CR and lone LF. A final separator adds no entry;
// an empty stretch between two separators is an empty entry.
QStringList decodeHistory(const QString &value);
