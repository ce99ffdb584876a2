/*
 * Parses INI text into sections that hold their entry lines in file order, reads and changes
 * values, and turns the result back into text. Sections are found through m_indexByName, which
 * maps a folded name to a position in m_sections, so the two have to change together. Names go
 * through singleLine both when written and when looked up. parseIniInteger works on its own, on
 * text such as readString returns.
 */
#include "inidocument.h"

#include <limits>

namespace {

// The INI rules treat every character up to the space as blank, control
// characters included, unlike QString::trimmed().
inline bool isBlank(QChar c)
{
    return c.unicode() <= 0x20;
}

QStringView trimLeft(QStringView s)
{
    qsizetype begin = 0;
    while (begin < s.size() && isBlank(s[begin]))
        ++begin;
    return s.sliced(begin);
}

QStringView trimRight(QStringView s)
{
    qsizetype end = s.size();
    while (end > 0 && isBlank(s[end - 1]))
        --end;
    return s.first(end);
}

QStringView trim(QStringView s)
{
    return trimRight(trimLeft(s));
}

// Makes section names that differ only in case share one key in m_indexByName.
QString foldedName(const QString &name)
{
    return name.toCaseFolded();
}

// A line break written into the file would end the entry early and turn the
// rest into a line of its own.
QString singleLine(const QString &s)
{
    if (!s.contains(QLatin1Char('\r')) && !s.contains(QLatin1Char('\n')))
        return s;
    QString out = s;
    // Each character is replaced by itself, so a CR LF becomes two spaces and the length stays the
    // same.
    out.replace(QLatin1Char('\r'), QLatin1Char(' '));
    out.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return out;
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Digits add up in 64 bits and are checked one by one, so a long number is refused before it can
// overflow. 7FFFFFFF passes and 80000000 fails: hexadecimal never gives a negative value.
bool parseHex(QStringView digits, int *value)
{
    if (digits.isEmpty())
        return false;
    qint64 v = 0;
    for (QChar c : digits) {
        const int d = hexDigit(c);
        if (d < 0)
            return false;
        v = v * 16 + d;
        if (v > std::numeric_limits<int>::max())
            return false;
    }
    *value = int(v);
    return true;
}

} // namespace

// The whole text has to be a number: "$1F" and "0x1F" give 31, while blanks, trailing characters
// or a sign before a hexadecimal prefix make it fail. *value is written only on success, so a
// caller's default survives a failure.
bool parseIniInteger(QStringView text, int *value)
{
    if (text.isEmpty())
        return false;
    if (text[0] == QLatin1Char('$'))
        return parseHex(text.sliced(1), value);
    if (text.size() > 2 && text[0] == QLatin1Char('0') &&
        (text[1] == QLatin1Char('x') || text[1] == QLatin1Char('X')))
        return parseHex(text.sliced(2), value);

    qsizetype i = 0;
    bool negative = false;
    if (text[0] == QLatin1Char('+') || text[0] == QLatin1Char('-')) {
        negative = text[0] == QLatin1Char('-');
        i = 1;
    }
    // A sign alone is not a number.
    if (i == text.size())
        return false;
    // The negative side reaches one further: "-2147483648" is accepted, "2147483648" is not.
    // Negating in 64 bits avoids overflow at the minimum.
    const qint64 limit =
        negative ? -qint64(std::numeric_limits<int>::min()) : qint64(std::numeric_limits<int>::max());
    qint64 v = 0;
    for (; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u < '0' || u > '9')
            return false;
        v = v * 10 + (u - '0');
        if (v > limit)
            return false;
    }
    *value = int(negative ? -v : v);
    return true;
}

// Blank lines and lines starting with ";" are not kept, so toText() does not write them back. CR
// LF, a lone CR and a lone LF each end a line.
IniDocument IniDocument::parse(const QString &text)
{
    IniDocument doc;
    const QStringView all(text);
    const qsizetype n = all.size();
    qsizetype current = -1;
    qsizetype pos = 0;
    while (pos < n) {
        qsizetype end = pos;
        while (end < n && all[end] != QLatin1Char('\r') && all[end] != QLatin1Char('\n'))
            ++end;
        const QStringView line = trim(all.sliced(pos, end - pos));
        if (end < n && all[end] == QLatin1Char('\r') && end + 1 < n && all[end + 1] == QLatin1Char('\n'))
            pos = end + 2;
        else
            pos = end + 1;

        if (line.isEmpty() || line[0] == QLatin1Char(';'))
            continue;
        if (line.size() >= 2 && line.front() == QLatin1Char('[') && line.back() == QLatin1Char(']')) {
            const QString name = trim(line.sliced(1, line.size() - 2)).toString();
            // A repeated header continues the section already there, so its entries join the
            // earlier ones.
            current = doc.sectionIndex(name);
            if (current < 0)
                current = doc.addSection(name);
            continue;
        }
        // Lines before the first header belong to no section and are dropped.
        if (current < 0)
            continue;

        Entry entry;
        // Only the first "=" divides the line: "a=b=c" has the key "a" and the value "b=c".
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0) {
            const QStringView key = trimRight(line.first(eq));
            const QStringView value = trimLeft(line.sliced(eq + 1));
            entry.keyLength = key.size();
            // With no blanks around "=" the line is copied whole. Otherwise it is put together
            // without them: "Width = 800" is stored as "Width=800", with a keyLength of 5.
            if (key.size() == eq && value.size() == line.size() - eq - 1) {
                entry.line = line.toString();
            } else {
                entry.line.reserve(key.size() + 1 + value.size());
                entry.line.append(key).append(QLatin1Char('=')).append(value);
            }
        } else {
            // A line without "=" is kept as it stands, so that toText() writes it out again.
            entry.line = line.toString();
        }
        doc.m_sections[current].entries.append(std::move(entry));
    }
    return doc;
}

QString IniDocument::toText() const
{
    qsizetype size = 0;
    for (const Section &s : m_sections) {
        // Two brackets, the line end after the header and the one that closes the section make 6;
        // each entry adds its own line end of 2.
        size += s.name.size() + 6;
        for (const Entry &e : s.entries)
            size += e.line.size() + 2;
    }
    QString out;
    out.reserve(size);
    const QLatin1String crlf("\r\n");
    for (const Section &s : m_sections) {
        out += QLatin1Char('[');
        out += s.name;
        out += QLatin1Char(']');
        out += crlf;
        for (const Entry &e : s.entries) {
            out += e.line;
            out += crlf;
        }
        out += crlf;
    }
    return out;
}

QString IniDocument::readString(const QString &section, const QString &key, const QString &def) const
{
    const Entry *entry = findEntry(section, key);
    // The default stands in only for a missing section or entry.
    return entry ? entry->value() : def;
}

void IniDocument::writeString(const QString &section, const QString &key, const QString &value)
{
    const QString sectionName = singleLine(section);
    qsizetype index = sectionIndex(sectionName);
    if (index < 0)
        index = addSection(sectionName);
    // Taken after addSection, whose append may move the sections in memory.
    QList<Entry> &entries = m_sections[index].entries;
    const QString keyName = singleLine(key);
    Entry written {keyName + QLatin1Char('=') + singleLine(value), keyName.size()};
    for (Entry &e : entries) {
        // Replaces the first match, the one findEntry returns, so a later read sees the new value.
        // Further entries with the same key stay as they are.
        if (e.hasKey(keyName)) {
            e = std::move(written);
            return;
        }
    }
    entries.append(std::move(written));
}

void IniDocument::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

// The pointer leads into m_sections and holds only until the document is next changed.
const IniDocument::Entry *IniDocument::findEntry(const QString &section, const QString &key) const
{
    // Names as writeString stores them, so a name finds what it wrote.
    const qsizetype index = sectionIndex(singleLine(section));
    if (index < 0)
        return nullptr;
    const QString keyName = singleLine(key);
    for (const Entry &e : m_sections[index].entries) {
        if (e.hasKey(keyName))
            return &e;
    }
    return nullptr;
}

qsizetype IniDocument::sectionIndex(const QString &name) const
{
    return m_indexByName.value(foldedName(name), -1);
}

// The name must not be in the index yet: inserting it again would point the index at the new
// section and hide the old one from lookups.
qsizetype IniDocument::addSection(const QString &name)
{
    const qsizetype index = m_sections.size();
    m_sections.append(Section {name, {}});
    m_indexByName.insert(foldedName(name), index);
    return index;
}
