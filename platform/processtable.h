#pragma once

#include <QList>
#include <QStringList>

#include <optional>

// The system's process table as /proc shows it on Linux: who is whose child and in what
// state. Empty answers where there is no /proc.
namespace ProcessTable {

struct Entry {
    qint64 pid = 0;
    char state = 0; // 'R', 'S', 'Z' (finished, not reaped yet), ...
    qint64 parent = 0;
};

std::optional<Entry> read(qint64 pid);
QList<Entry> all();
QList<qint64> childrenOf(qint64 parent);
// Children, their children and so on.
QList<qint64> descendantsOf(qint64 root);
// Exists and has not finished; a zombie counts as finished.
bool isAlive(qint64 pid);
// The names of a process's threads.
QStringList threadNames(qint64 pid);
// One line's value from /proc/<pid>/status ("Seccomp", say); empty when absent.
QString statusField(qint64 pid, const QString &name);

} // namespace ProcessTable
