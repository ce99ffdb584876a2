#pragma once

#include "pagenotice.h"

#include <QWebEnginePage>

class QLabel;

// Covers a page whose renderer ended abnormally, says so, and offers to load it again.
// It goes as soon as the page loads anything, however that load was started.
class CrashNotice : public PageNotice
{
    Q_OBJECT

public:
    // Shown over view, a child of the view's parent.
    CrashNotice(QWebEnginePage *page, QWidget *view);

private:
    void rendererEnded(QWebEnginePage::RenderProcessTerminationStatus status, int exitCode);

    QLabel *m_reason;
};
