#include "findbar.h"

#include "pagetexts.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <QWebEngineFindTextResult>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {
// Design units; Qt scales them to the monitor.
constexpr int fieldMaxWidth = 280;
} // namespace

FindBar::FindBar(QWebEnginePage *page, QWidget *parent)
    : QWidget(parent),
      m_page(page)
{
    setObjectName(QStringLiteral("findBar"));
    setAccessibleName(PageTexts::Find::barName());
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);

    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("findField"));
    m_field->setPlaceholderText(PageTexts::Find::field());
    m_field->setAccessibleName(PageTexts::Find::field());
    m_field->setClearButtonEnabled(true);
    m_field->installEventFilter(this);
    m_field->setMaximumWidth(fieldMaxWidth);

    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("findCount"));
    m_count->setAccessibleName(PageTexts::Find::countName());
    m_count->setMinimumWidth(m_count->fontMetrics().horizontalAdvance(PageTexts::Find::widestCount()));

    // Tool buttons take no focus on a click, so typing carries on in the field.
    auto *previous = new QToolButton(this);
    previous->setObjectName(QStringLiteral("findPrevious"));
    previous->setText(PageTexts::Find::previous());
    previous->setToolTip(PageTexts::Find::previousTip());
    previous->setAccessibleName(PageTexts::Find::previous());
    auto *next = new QToolButton(this);
    next->setObjectName(QStringLiteral("findNext"));
    next->setText(PageTexts::Find::next());
    next->setToolTip(PageTexts::Find::nextTip());
    next->setAccessibleName(PageTexts::Find::next());
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("findClose"));
    close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    close->setAutoRaise(true);
    close->setToolTip(PageTexts::Find::closeTip());
    close->setAccessibleName(PageTexts::Find::close());

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 3, 4, 3);
    row->setSpacing(4);
    row->addWidget(m_field, 1);
    row->addWidget(previous);
    row->addWidget(next);
    row->addWidget(m_count);
    row->addStretch(2);
    row->addWidget(close);

    connect(m_field, &QLineEdit::textEdited, this, [this] { find(false); });
    connect(previous, &QToolButton::clicked, this, &FindBar::findPrevious);
    connect(next, &QToolButton::clicked, this, &FindBar::findNext);
    connect(close, &QToolButton::clicked, this, &FindBar::dismiss);
    connect(m_page, &QWebEnginePage::findTextFinished, this, &FindBar::showResult);
    // A new page has no matches yet; the count would describe the old one.
    connect(m_page, &QWebEnginePage::loadStarted, m_count, &QLabel::clear);

    hide();
}

void FindBar::open()
{
    const bool wasHidden = isHidden();
    show();
    m_field->setFocus(Qt::ShortcutFocusReason);
    m_field->selectAll();
    if (wasHidden && !m_field->text().isEmpty())
        find(false);
}

void FindBar::findNext()
{
    find(false);
}

void FindBar::findPrevious()
{
    find(true);
}

void FindBar::dismiss()
{
    if (isHidden())
        return;
    hide();
    m_count->clear();
    // An empty search ends the engine's find session and removes the highlight.
    m_page->findText(QString());
    if (QWidget *view = QWebEngineView::forPage(m_page))
        view->setFocus(Qt::OtherFocusReason);
}

void FindBar::find(bool backward)
{
    const QString text = m_field->text();
    if (text.isEmpty()) {
        m_count->clear();
        m_page->findText(QString());
        return;
    }
    m_page->findText(text, backward ? QWebEnginePage::FindBackward : QWebEnginePage::FindFlags());
}

void FindBar::showResult(const QWebEngineFindTextResult &result)
{
    // The result of clearing, or of a search the field no longer shows.
    if (isHidden() || m_field->text().isEmpty())
        return;
    if (result.numberOfMatches() == 0)
        m_count->setText(PageTexts::Find::noMatch());
    else
        m_count->setText(PageTexts::Find::count(result.activeMatch(), result.numberOfMatches()));
}

bool FindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field &&
        (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Escape belongs to the bar while its field has the focus; claiming it here keeps
        // the window's Escape (stop loading) from taking it.
        if (key->key() == Qt::Key_Escape || enter) {
            if (event->type() == QEvent::ShortcutOverride) {
                event->accept();
                return true;
            }
            if (key->key() == Qt::Key_Escape)
                dismiss();
            else
                find(key->modifiers() & Qt::ShiftModifier);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
