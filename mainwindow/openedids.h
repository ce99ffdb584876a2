#pragma once

#include <QStringList>

// The IDs opened in this program, in any of its main windows, in the order first
// opened. Each window's save adds those the settings file lacks, so a window closed
// last never drops what another opened.
class OpenedIds
{
public:
    void add(const QString &id)
    {
        // Exact comparison, as for the history list.
        if (!m_ids.contains(id, Qt::CaseSensitive))
            m_ids.append(id);
    }
    QStringList ids() const { return m_ids; }

private:
    QStringList m_ids;
};
