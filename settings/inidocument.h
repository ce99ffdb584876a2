#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The whole content of an INI file held in memory, written back whole.
// Keeps section and entry order and lines without "=", so a file edited by
// hand keeps its own sections; comments and blank lines are not kept.
class IniDocument
{
public:
    static IniDocument parse(const QString &text);

    // Each section as "[name]", its entries, then an empty line; CR LF endings.
    QString toText() const;

    // Section and key names match regardless of case; the first matching key wins.
    QString readString(const QString &section, const QString &key, const QString &def) const;

    // Replaces the first matching key in place (taking this spelling of the key),
    // or appends it to its section, or appends a new section.
    // A line break in a name or value becomes a space: a value can't span lines.
    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);

private:
    // Held as the line that gets written, "key=value" or a bare line, which
    // keeps large files to one allocation per entry.
    struct Entry {
        QString line;
        qsizetype keyLength = -1; // -1: a bare entry, never matched as a key

        bool isBare() const { return keyLength < 0; }
        QStringView key() const { return QStringView(line).first(keyLength); }
        QString value() const { return line.sliced(keyLength + 1); }
        bool hasKey(QStringView name) const
        {
            return !isBare() && key().compare(name, Qt::CaseInsensitive) == 0;
        }
    };
    struct Section {
        QString name;
        QList<Entry> entries;
    };

    const Entry *findEntry(const QString &section, const QString &key) const;
    qsizetype sectionIndex(const QString &name) const;
    qsizetype addSection(const QString &name);

    QList<Section> m_sections;
    QHash<QString, qsizetype> m_indexByName; // case-folded name -> index in m_sections
};

// An INI integer: optional sign and decimal digits, or hexadecimal after "$"
// or "0x"/"0X". False for anything else and for values outside int's range.
bool parseIniInteger(QStringView text, int *value);
