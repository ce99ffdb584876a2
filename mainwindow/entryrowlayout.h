#pragma once

#include <QLayout>
#include <QList>

// Lays out the entry row of the ID group box: one widget fills the width and the
// others are pinned to the right edge at their fixed widths, all at fixed insets
// from the group box's own edges (not from the style's title-adjusted contents).
class EntryRowLayout : public QLayout
{
public:
    explicit EntryRowLayout(QWidget *parent, const QMargins &insets);
    ~EntryRowLayout() override;

    void setFillWidget(QWidget *widget);
    // Pinned widgets are added from the left; the last one added sits rightmost.
    void addPinnedWidget(QWidget *widget);

    void addItem(QLayoutItem *item) override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    QMargins m_insets;
    QLayoutItem *m_fill = nullptr;
    QList<QLayoutItem *> m_pinned;
};
