/*
 * Questions enter through ask, wait in a queue and leave by a button press or a withdrawal. The
 * bar shows the front one, and showFirst brings label and visibility back in line after the queue
 * changes. An answer goes out as the answered signal, and nothing is granted or stored here. The
 * bar also wears the palette's tooltip colours and takes them afresh when the palette changes.
 */
#include "permissionbar.h"

#include "permissiontexts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>

PermissionBar::PermissionBar(QWidget *parent)
    : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    setAccessibleName(PermissionTexts::barName());
    setAutoFillBackground(true);
    takeNoticeColors();

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    m_question = new QLabel(this);
    // The text holds a site's name, so it must not be read as markup.
    m_question->setTextFormat(Qt::PlainText);
    layout->addWidget(m_question, 1);
    m_allow = new QPushButton(PermissionTexts::allow(), this);
    m_allow->setAccessibleName(PermissionTexts::allow());
    m_block = new QPushButton(PermissionTexts::block(), this);
    m_block->setAccessibleName(PermissionTexts::block());
    layout->addWidget(m_allow);
    layout->addWidget(m_block);
    hide();

    connect(m_allow, &QPushButton::clicked, this, [this] { answer(true); });
    connect(m_block, &QPushButton::clicked, this, [this] { answer(false); });
}

bool PermissionBar::event(QEvent *event)
{
    // A new application palette reaches the bar as a change of its own palette, whose
    // other roles it inherits; its own change of colours comes back here too.
    if (event->type() == QEvent::PaletteChange && !m_takingColors)
        takeNoticeColors();
    return QFrame::event(event);
}

void PermissionBar::takeNoticeColors()
{
    // Each setPalette below can send a PaletteChange straight back into event(); the flag stops
    // that from calling this method again without end.
    const QScopedValueRollback<bool> taking(m_takingColors, true);
    // Back to the inherited palette first, or the old notice colours would stay.
    setPalette(QPalette());
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::ToolTipBase));
    pal.setColor(QPalette::WindowText, pal.color(QPalette::ToolTipText));
    setPalette(pal);
}

void PermissionBar::ask(const PermissionRequest &request)
{
    // A question already waiting keeps its place and isn't queued twice.
    for (const PermissionRequest &queued : std::as_const(m_queue)) {
        if (queued.sameAs(request))
            return;
    }
    m_queue.append(request);
    showFirst();
}

void PermissionBar::withdraw(const QUrl &origin, SiteFeature feature)
{
    // The match may be the question on show, so the bar is set again from what is left.
    m_queue.removeIf([&](const PermissionRequest &r) { return r.origin == origin && r.feature == feature; });
    showFirst();
}

void PermissionBar::withdrawAll()
{
    m_queue.clear();
    showFirst();
}

QString PermissionBar::question() const
{
    // Visibility counts the parents too: in a hidden window the answer is empty even with
    // questions queued.
    return isVisible() ? m_question->text() : QString();
}

void PermissionBar::answer(bool granted)
{
    if (m_queue.isEmpty())
        return;
    // Taken out and the next one shown before the signal goes out, so a slot that calls ask or
    // withdraw meets a queue without the answered question. The copy keeps the request alive for
    // the signal.
    const PermissionRequest request = m_queue.takeFirst();
    showFirst();
    emit answered(request, granted);
}

void PermissionBar::showFirst()
{
    if (m_queue.isEmpty()) {
        hide();
        return;
    }
    const PermissionRequest &first = m_queue.constFirst();
    m_question->setText(SiteFeatures::question(first.origin, first.feature));
    // A screen reader reads the message by its name: the question itself.
    m_question->setAccessibleName(m_question->text());
    show();
}
