#pragma once

#include <QList>
#include <QStringList>

// What the tests read of the process table beyond what the program needs: whole trees,
// thread names and status lines, from /proc on Linux. Whether a process still runs is
// ProcessReaper::isRunning's to say, as the program asks it.
namespace ProcessTree {

// Children, their children and so on.
QList<qint64> descendantsOf(qint64 root);
// The names of a process's threads.
QStringList threadNames(qint64 pid);
// One line's value from /proc/<pid>/status ("Seccomp", say); empty when absent.
QString statusField(qint64 pid, const QString &name);

} // namespace ProcessTree
