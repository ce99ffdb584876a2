#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class BrowserPane;
class PageWindow;
class QUrl;
class QWebEngineNewWindowRequest;

// Opens the windows that pages ask for (target=_blank, window.open, middle-click, the
// context menu) and closes them all when it goes, which must be before their profile goes.
class PageWindows : public QObject
{
    Q_OBJECT

public:
    explicit PageWindows(QObject *parent = nullptr);
    ~PageWindows() override;

    // Pages shown in the pane may open windows from now on.
    void watch(BrowserPane *pane);
    QList<PageWindow *> windows() const;

private:
    PageWindow *newWindow(BrowserPane *opener);
    void open(QWebEngineNewWindowRequest &request, BrowserPane *opener);
    void open(const QUrl &url, BrowserPane *opener);

    QList<QPointer<PageWindow>> m_windows;
};
