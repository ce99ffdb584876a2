#pragma once

#include <QKeySequence>
#include <QList>
#include <QWidget>

class QWebEnginePage;
class QWebEngineView;

// The engine's developer tools for one page, in a window of their own. The window goes
// when the page goes, so it never outlives the window the page belongs to.
class DevToolsWindow : public QWidget
{
    Q_OBJECT

public:
    explicit DevToolsWindow(QWebEnginePage *inspected);
    ~DevToolsWindow() override;

    // The keys that open the tools from a page's window and close them from their own.
    static QList<QKeySequence> keys();

private:
    void updateTitle();

    QWebEnginePage *m_inspected;
    QWebEngineView *m_view = nullptr;
    QWebEnginePage *m_page = nullptr;
};
