#include "crashnotice.h"

#include "pagetexts.h"

#include <QLabel>
#include <QPushButton>

CrashNotice::CrashNotice(QWebEnginePage *page, QWidget *view)
    : PageNotice(PageTexts::Crash::heading(), view),
      m_reason(addLine())
{
    setObjectName(QStringLiteral("crashNotice"));
    m_reason->setForegroundRole(QPalette::PlaceholderText);
    QPushButton *reload = addButton(PageTexts::Crash::reload(), PageTexts::Crash::reloadName());
    reload->setObjectName(QStringLiteral("crashReload"));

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
        m_reason->setText(PageTexts::Crash::killed());
        break;
    case QWebEnginePage::CrashedTerminationStatus:
        m_reason->setText(PageTexts::Crash::crashed());
        break;
    case QWebEnginePage::AbnormalTerminationStatus:
        m_reason->setText(PageTexts::Crash::abnormal(exitCode));
        break;
    }
    showOverView();
}
