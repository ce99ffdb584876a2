#pragma once

#include <QWebEnginePage>
#include <QWidget>

class QLabel;

// Covers a page whose renderer ended abnormally, says so, and offers to load it again.
// It goes as soon as the page loads anything, however that load was started.
class CrashNotice : public QWidget
{
    Q_OBJECT

public:
    // Shown over view, a child of the view's parent.
    CrashNotice(QWebEnginePage *page, QWidget *view);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rendererEnded(QWebEnginePage::RenderProcessTerminationStatus status, int exitCode);

    QWidget *m_view;
    QLabel *m_reason;
};
