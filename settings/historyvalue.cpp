/*
 * Joins the history into one string and splits it again. Since each entry brings its own comma, a
 * list holding one empty entry becomes "," and differs from an empty list, which becomes an empty
 * string.
 */
#include "historyvalue.h"

QString encodeHistory(const QStringList &items)
{
    qsizetype size = 0;
    // Enough for the whole result: a line break turns into one comma and never takes more room
    // than before.
    for (const QString &item : items)
        size += item.size() + 1;
    QString out;
    out.reserve(size);
    for (const QString &item : items) {
        // Copied in runs between line breaks; most IDs are a single run.
        const qsizetype n = item.size();
        qsizetype runStart = 0;
        for (qsizetype i = 0; i < n; ++i) {
            const QChar c = item[i];
            if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
                continue;
            out += QStringView(item).sliced(runStart, i - runStart);
            out += QLatin1Char(',');
            // CR LF is one break: "a\r\nb" becomes "a,b,", where two commas would load as an extra
            // empty entry.
            if (c == QLatin1Char('\r') && i + 1 < n && item[i + 1] == QLatin1Char('\n'))
                ++i;
            runStart = i + 1;
        }
        out += QStringView(item).sliced(runStart);
        out += QLatin1Char(',');
    }
    return out;
}

QStringList decodeHistory(const QString &value)
{
    QStringList items;
    const qsizetype n = value.size();
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = value[i];
        qsizetype separator = 0;
        if (c == QLatin1Char(','))
            separator = 1;
        else if (c == QLatin1Char('\r'))
            separator = (i + 1 < n && value[i + 1] == QLatin1Char('\n')) ? 2 : 1;
        else if (c == QLatin1Char('\n'))
            separator = 1;
        if (separator == 0) {
            ++i;
            continue;
        }
        items.append(value.mid(start, i - start));
        i += separator;
        start = i;
    }
    // Keeps an entry that no separator ends: "a,b" loads like "a,b,".
    if (start < n)
        items.append(value.mid(start));
    return items;
}
