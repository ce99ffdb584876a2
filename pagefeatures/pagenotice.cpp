#include "pagenotice.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

PageNotice::PageNotice(const QString &heading, QWidget *view)
    : QWidget(view->parentWidget()),
      m_view(view)
{
    setAccessibleName(heading);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);

    auto *title = new QLabel(heading, this);
    QFont headingFont = title->font();
    if (headingFont.pixelSize() > 0)
        headingFont.setPixelSize(headingFont.pixelSize() * 3 / 2);
    else
        headingFont.setPointSizeF(headingFont.pointSizeF() * 1.5);
    headingFont.setBold(true);
    title->setFont(headingFont);
    title->setWordWrap(true);

    m_lines = new QVBoxLayout;
    m_buttons = new QHBoxLayout;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 12, 24, 12);
    layout->addStretch(2);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    layout->addLayout(m_lines);
    layout->addSpacing(12);
    layout->addLayout(m_buttons);
    layout->addStretch(3);
    // The buttons go between two stretches, centred.
    m_buttons->addStretch();
    m_buttons->addStretch();

    hide();
    view->installEventFilter(this);
}

QLabel *PageNotice::addLine()
{
    auto *line = new QLabel(this);
    line->setWordWrap(true);
    line->setAlignment(Qt::AlignHCenter);
    line->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_lines->addWidget(line);
    return line;
}

QPushButton *PageNotice::addButton(const QString &text, const QString &accessibleName)
{
    auto *button = new QPushButton(text, this);
    button->setAccessibleName(accessibleName);
    button->setAutoDefault(false);
    m_buttons->insertWidget(m_buttons->count() - 1, button);
    return button;
}

void PageNotice::showOverView()
{
    setGeometry(m_view->geometry());
    raise();
    show();
}

// Lines of text stay short enough to read on a wide window.
void PageNotice::resizeEvent(QResizeEvent *event)
{
    const int side = qMax(24, (width() - 640) / 2);
    layout()->setContentsMargins(side, 12, side, 12);
    QWidget::resizeEvent(event);
}

bool PageNotice::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        setGeometry(m_view->geometry());
    return QWidget::eventFilter(watched, event);
}
