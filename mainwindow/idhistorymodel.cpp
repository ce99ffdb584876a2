#include "idhistorymodel.h"

QModelIndexList IdHistoryModel::match(const QModelIndex &start, int role, const QVariant &value, int hits,
                                      Qt::MatchFlags flags) const
{
    // Only whole-text matches: a search by the start of an entry (typing in the open
    // list) may still ignore case.
    if ((flags & Qt::MatchTypeMask) == Qt::MatchFixedString)
        flags |= Qt::MatchCaseSensitive;
    return QStringListModel::match(start, role, value, hits, flags);
}
