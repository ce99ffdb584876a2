/*
 * Reads processes from /proc: read() parses one stat file, all() calls it for each numbered
 * folder, and childrenOf() filters that list by parent. The list is no atomic snapshot, as
 * processes can start or end while it is gathered.
 */
#include "processtable.h"

#include <QDir>
#include <QFile>

namespace ProcessTable {

std::optional<Entry> read(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Cutting after the last ')' and its space keeps the fields aligned: "42 (a) b) S 1 ..."
    // leaves "S 1 ...", so state is 'S' and parent 1.
    const QByteArray line = stat.readAll();
    // The command name in parentheses may itself hold spaces and ')'.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 2 || fields.at(0).isEmpty())
        return std::nullopt;
    return Entry {pid, fields.at(0).at(0), fields.at(1).toLongLong()};
}

QList<Entry> all()
{
    QList<Entry> found;
    for (const QString &name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const qint64 pid = name.toLongLong(&ok);
        if (!ok)
            continue;
        // A process that ended since the listing has no stat file left and is skipped.
        if (const std::optional<Entry> entry = read(pid))
            found.append(*entry);
    }
    return found;
}

QList<qint64> childrenOf(qint64 parent)
{
    QList<qint64> found;
    for (const Entry &entry : all()) {
        if (entry.parent == parent)
            found.append(entry.pid);
    }
    return found;
}

} // namespace ProcessTable
