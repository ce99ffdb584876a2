#pragma once

#include <QStringList>

// What the program's main windows did to the ID history since it started: the IDs
// opened, in the order first opened, and the IDs removed. Every window's save applies
// both to the settings file as it is then, so a window closed last neither drops what
// another opened nor brings back what another removed. An ID is in one list at most:
// the user's latest word on it counts.
class HistoryChanges
{
public:
    void add(const QString &id)
    {
        // Exact comparison, as for the history list.
        m_removed.removeAll(id);
        if (!m_opened.contains(id, Qt::CaseSensitive))
            m_opened.append(id);
    }
    void remove(const QString &id)
    {
        m_opened.removeAll(id);
        if (!m_removed.contains(id, Qt::CaseSensitive))
            m_removed.append(id);
    }
    QStringList opened() const { return m_opened; }
    QStringList removed() const { return m_removed; }

private:
    QStringList m_opened;
    QStringList m_removed;
};
