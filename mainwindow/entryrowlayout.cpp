/*
 * Computes the entry row's sizes and positions by hand. The fill item, when set, is index 0 and
 * the pinned ones follow it, a numbering that itemAt, takeAt and count share. The layout owns its
 * items but not the widgets in them. setGeometry places the pinned items from the right edge
 * leftwards, then gives the fill what is left.
 */
#include "entryrowlayout.h"

#include <QWidget>
#include <QWidgetItem>

EntryRowLayout::EntryRowLayout(QWidget *parent, const QMargins &insets)
    : QLayout(parent),
      m_insets(insets)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
}

EntryRowLayout::~EntryRowLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void EntryRowLayout::setFillWidget(QWidget *widget)
{
    addChildWidget(widget);
    // Frees only the old layout item; the widget it wrapped lives on.
    delete m_fill;
    m_fill = new QWidgetItem(widget);
    invalidate();
}

void EntryRowLayout::addPinnedWidget(QWidget *widget)
{
    addChildWidget(widget);
    m_pinned.append(new QWidgetItem(widget));
    invalidate();
}

void EntryRowLayout::addItem(QLayoutItem *item)
{
    m_pinned.append(item);
}

QLayoutItem *EntryRowLayout::itemAt(int index) const
{
    if (index == 0 && m_fill)
        return m_fill;
    // value() gives null for an index out of range, which ends Qt's walk over the items.
    return m_pinned.value(m_fill ? index - 1 : index);
}

QLayoutItem *EntryRowLayout::takeAt(int index)
{
    if (index == 0 && m_fill)
        return std::exchange(m_fill, nullptr);
    const int i = m_fill ? index - 1 : index;
    if (i < 0 || i >= m_pinned.size())
        return nullptr;
    return m_pinned.takeAt(i);
}

int EntryRowLayout::count() const
{
    return int(m_pinned.size()) + (m_fill ? 1 : 0);
}

QSize EntryRowLayout::sizeHint() const
{
    return minimumSize();
}

QSize EntryRowLayout::minimumSize() const
{
    // The fill's width is left out, so it can shrink to nothing.
    int width = m_insets.left() + m_insets.right();
    int height = 0;
    for (const QLayoutItem *item : m_pinned) {
        width += item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
    }
    if (m_fill)
        height = std::max(height, m_fill->sizeHint().height());
    return QSize(width, height + m_insets.top() + m_insets.bottom());
}

void EntryRowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QWidget *box = parentWidget();
    if (!box)
        return;
    const QRect inner = box->rect().marginsRemoved(m_insets);
    // QRect::right() is the last pixel inside, hence the + 1. With a box 783 wide, side insets of
    // 2 and pinned widths 88 and 75, right goes 781, 706, 618, leaving the fill 616.
    int right = inner.right() + 1;
    for (auto it = m_pinned.crbegin(); it != m_pinned.crend(); ++it) {
        const QSize size((*it)->sizeHint().width(), inner.height());
        right -= size.width();
        (*it)->setGeometry(QRect(QPoint(right, inner.top()), size));
    }
    if (m_fill) {
        const int height = std::min(m_fill->sizeHint().height(), inner.height());
        m_fill->setGeometry(QRect(inner.left(), inner.top(), std::max(0, right - inner.left()), height));
    }
}
