#pragma once

#include "zentrovamain.h"

#include <QComboBox>
#include <QStringList>

// The drop-down's entries as a user sees them.
inline QStringList historyItems(const Tmain &w)
{
    QStringList list;
    for (int i = 0; i < w.twlist->count(); ++i)
        list << w.twlist->itemText(i);
    return list;
}
