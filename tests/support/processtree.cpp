/*
 * Answers questions about running processes from the process table and /proc, looking afresh at
 * each call. A process that has gone gives an empty result, not an error.
 */
#include "processtree.h"

#include "processtable.h"

#include <QDir>
#include <QFile>
#include <QMultiHash>

namespace ProcessTree {

QList<qint64> descendantsOf(qint64 root)
{
    // One snapshot is indexed by parent, then walked breadth first from root, which is not itself
    // in the result. If 1 started 2 and 2 started 3, descendantsOf(1) gives 2, 3.
    QMultiHash<qint64, qint64> children;
    for (const ProcessTable::Entry &entry : ProcessTable::all())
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

QStringList threadNames(qint64 pid)
{
    QStringList names;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks + QLatin1Char('/') + task + QStringLiteral("/comm"));
        // A thread may end between the listing and this open; it is then left out.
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
    // The colon keeps "Seccomp" from matching the "Seccomp_filters" line.
    const QString prefix = name + QLatin1Char(':');
    for (const QString &line : QString::fromUtf8(status.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed();
    }
    return QString();
}

} // namespace ProcessTree
