/*
 * Lays out a heading, text lines and buttons in a centred column on a widget that is a sibling of
 * the view it covers. A subclass fills it through addLine() and addButton(), then showOverView()
 * places it on the view and raises it. From construction on, an event filter on the view copies
 * each move or resize to the notice, hidden or not.
 */
#include "pagenotice.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

PageNotice::PageNotice(const QString &heading, QWidget *view)
    : QWidget(view->parentWidget()),
      m_view(view)
{
    setAccessibleName(heading);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);

    // Lines of text stay short enough to read on a wide window.
    auto *content = new QWidget(this);
    content->setMaximumWidth(640);
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto *title = new QLabel(heading, content);
    QFont headingFont = title->font();
    // pixelSize() is -1 for a font set in points, so the unit in use is the one scaled: 14 px
    // becomes 21, 9 pt becomes 13.5.
    if (headingFont.pixelSize() > 0)
        headingFont.setPixelSize(headingFont.pixelSize() * 3 / 2);
    else
        headingFont.setPointSizeF(headingFont.pointSizeF() * 1.5);
    headingFont.setBold(true);
    title->setFont(headingFont);
    title->setWordWrap(true);
    title->setAlignment(Qt::AlignHCenter);

    m_lines = new QVBoxLayout;
    m_buttons = new QHBoxLayout;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(title);
    column->addLayout(m_lines);
    column->addSpacing(12);
    column->addLayout(m_buttons);
    // The buttons go between two stretches, centred.
    m_buttons->addStretch();
    m_buttons->addStretch();

    auto *row = new QHBoxLayout;
    row->addStretch(0);
    row->addWidget(content, 1);
    row->addStretch(0);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 12, 24, 12);
    // Spare height is split 2 to 3, so the column sits a little above the middle: of 500 spare
    // pixels, 200 go above.
    layout->addStretch(2);
    layout->addLayout(row);
    layout->addStretch(3);

    hide();
    view->installEventFilter(this);
}

QLabel *PageNotice::addLine()
{
    auto *line = new QLabel;
    line->setWordWrap(true);
    line->setAlignment(Qt::AlignHCenter);
    line->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_lines->addWidget(line);
    return line;
}

QPushButton *PageNotice::addButton(const QString &text, const QString &accessibleName)
{
    auto *button = new QPushButton(text);
    button->setAccessibleName(accessibleName);
    button->setAutoDefault(false);
    // The last item is the closing stretch, so each button goes in just before it: the first at
    // index 1, the second at index 2.
    m_buttons->insertWidget(m_buttons->count() - 1, button);
    return button;
}

void PageNotice::showOverView()
{
    setGeometry(m_view->geometry());
    raise();
    show();
}

bool PageNotice::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        setGeometry(m_view->geometry());
    // The base class returns false, so the view still gets the event.
    return QWidget::eventFilter(watched, event);
}
