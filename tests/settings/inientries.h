#pragma once

#include "inidocument.h"

#include <QStringList>

// An entry read as the program reads a window bound: its text as an INI integer, else def.
inline int integerEntry(const IniDocument &doc, const QString &section, const QString &key, int def)
{
    int value = def;
    parseIniInteger(doc.readString(section, key, QString()), &value);
    return value;
}

// The sections a document writes, in order.
inline QStringList writtenSections(const IniDocument &doc)
{
    QStringList names;
    for (const QString &line : doc.toText().split(QStringLiteral("\r\n"))) {
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']')))
            names.append(line.mid(1, line.size() - 2));
    }
    return names;
}
