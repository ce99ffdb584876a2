#pragma once

#include <QStringListModel>

// The ID history as the entry box lists it. IDs are case-sensitive, so an exact match
// in it respects case whatever the asker says: the combo box, when focus leaves it
// with text typed, looks for that text as its completer compares (case-insensitively
// here) and would show "ABC" in place of a typed "abc". Completion is the completer's
// own and keeps ignoring case.
class IdHistoryModel : public QStringListModel
{
    Q_OBJECT

public:
    using QStringListModel::QStringListModel;

    QModelIndexList match(const QModelIndex &start, int role, const QVariant &value, int hits,
                          Qt::MatchFlags flags) const override;
};
