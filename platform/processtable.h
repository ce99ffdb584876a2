#pragma once

#include <QList>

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

} // namespace ProcessTable
