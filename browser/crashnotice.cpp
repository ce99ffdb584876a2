/*
 * Lays an opaque panel over the view when the page's renderer ends other than normally. The panel
 * is the view's sibling, outside any layout, so an event filter on the view keeps the two the same
 * size. The reload button only asks the page to reload; the load that starts then hides the panel.
 */
#include "crashnotice.h"

#include "browsertexts.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CrashNotice::CrashNotice(QWebEnginePage *page, QWidget *view)
    : QWidget(view->parentWidget()),
      m_view(view)
{
    setObjectName(QStringLiteral("crashNotice"));
    setAccessibleName(BrowserTexts::Crash::heading());
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);

    auto *heading = new QLabel(BrowserTexts::Crash::heading(), this);
    QFont headingFont = heading->font();
    // pixelSize() is -1 for a font set in points, so the heading grows in the unit the font uses:
    // 13 px becomes 19 (whole pixels), 10 pt becomes 15.
    if (headingFont.pixelSize() > 0)
        headingFont.setPixelSize(headingFont.pixelSize() * 3 / 2);
    else
        headingFont.setPointSizeF(headingFont.pointSizeF() * 1.5);
    headingFont.setBold(true);
    heading->setFont(headingFont);
    m_reason = new QLabel(this);
    m_reason->setForegroundRole(QPalette::PlaceholderText);
    auto *reload = new QPushButton(BrowserTexts::Crash::reload(), this);
    reload->setObjectName(QStringLiteral("crashReload"));
    reload->setAccessibleName(BrowserTexts::Crash::reloadName());

    auto *layout = new QVBoxLayout(this);
    layout->addStretch(2);
    layout->addWidget(heading, 0, Qt::AlignHCenter);
    layout->addWidget(m_reason, 0, Qt::AlignHCenter);
    layout->addSpacing(12);
    layout->addWidget(reload, 0, Qt::AlignHCenter);
    layout->addStretch(3);

    // Hidden explicitly, or the panel would appear together with its parent.
    hide();
    view->installEventFilter(this);
    connect(page, &QWebEnginePage::renderProcessTerminated, this, &CrashNotice::rendererEnded);
    connect(page, &QWebEnginePage::loadStarted, this, &QWidget::hide);
    connect(reload, &QPushButton::clicked, page, [page] { page->triggerAction(QWebEnginePage::Reload); });
}

void CrashNotice::rendererEnded(QWebEnginePage::RenderProcessTerminationStatus status, int exitCode)
{
    switch (status) {
    case QWebEnginePage::NormalTerminationStatus:
        return;
    case QWebEnginePage::KilledTerminationStatus:
        m_reason->setText(BrowserTexts::Crash::killed());
        break;
    case QWebEnginePage::CrashedTerminationStatus:
        m_reason->setText(BrowserTexts::Crash::crashed());
        break;
    case QWebEnginePage::AbnormalTerminationStatus:
        m_reason->setText(BrowserTexts::Crash::abnormal(exitCode));
        break;
    }
    // Both widgets share a parent, so the view's geometry fits unchanged; raise() is needed
    // because siblings made later stack above this one.
    setGeometry(m_view->geometry());
    raise();
    show();
}

bool CrashNotice::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        setGeometry(m_view->geometry());
    // The view still gets the event, as the base class filters nothing out.
    return QWidget::eventFilter(watched, event);
}
