#include "processtable.h"

#include <QDir>
#include <QFile>
#include <QMultiHash>

namespace ProcessTable {

std::optional<Entry> read(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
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

QList<qint64> descendantsOf(qint64 root)
{
    QMultiHash<qint64, qint64> children;
    for (const Entry &entry : all())
        children.insert(entry.parent, entry.pid);
    QList<qint64> found;
    QList<qint64> queue {root};
    while (!queue.isEmpty()) {
        for (qint64 child : children.values(queue.takeFirst())) {
            found.append(child);
            queue.append(child);
        }
    }
    return found;
}

bool isAlive(qint64 pid)
{
    const std::optional<Entry> entry = read(pid);
    return entry && entry->state != 'Z' && entry->state != 'X';
}

QStringList threadNames(qint64 pid)
{
    QStringList names;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks + QLatin1Char('/') + task + QStringLiteral("/comm"));
        if (comm.open(QIODevice::ReadOnly))
            names << QString::fromUtf8(comm.readAll()).trimmed();
    }
    return names;
}

QString statusField(qint64 pid, const QString &name)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return QString();
    const QString prefix = name + QLatin1Char(':');
    for (const QString &line : QString::fromUtf8(status.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed();
    }
    return QString();
}

} // namespace ProcessTable
