#include "linkbubble.h"

#include <QEvent>
#include <QUrl>
#include <QWebEnginePage>

#include <algorithm>

namespace {
// A long address is cut in its middle, so both the site and the end stay readable, to
// leave the rest of the page's bottom edge uncovered.
constexpr qreal widestShareOfPage = 2.0 / 3.0;
} // namespace

LinkBubble::LinkBubble(QWebEnginePage *page, QWidget *view)
    : QLabel(view->parentWidget()),
      m_view(view)
{
    setObjectName(QStringLiteral("linkBubble"));
    // An address is shown as text, never as markup.
    setTextFormat(Qt::PlainText);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setStyleSheet(
        QStringLiteral("QLabel#linkBubble { background: palette(window); color: palette(window-text);"
                       " border: 1px solid palette(mid); border-left: none; border-bottom: none;"
                       " border-top-right-radius: 3px; padding: 1px 6px 2px 4px; }"));
    hide();
    view->installEventFilter(this);
    connect(page, &QWebEnginePage::linkHovered, this, &LinkBubble::showAddress);
}

void LinkBubble::showAddress(const QString &address)
{
    m_address = address;
    if (address.isEmpty()) {
        hide();
        return;
    }
    place();
    raise();
    show();
}

void LinkBubble::place()
{
    if (m_address.isEmpty())
        return;
    // Readable as typed: decoded escapes and international host names.
    const QString shown = QUrl(m_address).toDisplayString();
    const QRect page = m_view->geometry();
    const int widest = std::max(1, int(page.width() * widestShareOfPage));
    setText(shown);
    adjustSize();
    if (width() > widest) {
        const int frame = width() - fontMetrics().horizontalAdvance(shown);
        setText(fontMetrics().elidedText(shown, Qt::ElideMiddle, widest - frame));
        adjustSize();
    }
    move(page.left(), page.bottom() + 1 - height());
}

bool LinkBubble::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        place();
    return QLabel::eventFilter(watched, event);
}
