#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>

class QLabel;
class QWebEngineFullScreenRequest;
class QWebEnginePage;
class QWidget;

// Gives a page the whole screen when it asks for it (a player's fullscreen button): the
// page's window goes fullscreen with nothing in it but the page's area, and gets back
// its state and bounds exactly when the page leaves fullscreen or Escape is pressed.
class FullScreenMode : public QObject
{
    Q_OBJECT

public:
    // pageArea is what stays visible; the window is the one it sits in at the request.
    FullScreenMode(QWebEnginePage *page, QWidget *pageArea);
    ~FullScreenMode() override;

    bool isActive() const { return !m_window.isNull(); }

    // The window's outer bounds in screen pixels as they were before a page made it
    // fullscreen; its current ones when no page has. What the settings keep.
    static QRect windowedOuterBounds(const QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void handleRequest(QWebEngineFullScreenRequest request);
    void enter();
    void restore();
    void showExitHint();
    void placeExitHint();

    QWebEnginePage *m_page;
    QWidget *m_pageArea;
    QPointer<QWidget> m_window;
    Qt::WindowStates m_stateBefore;
    QRect m_geometryBefore;
    QRect m_outerBefore;
    QList<QPointer<QWidget>> m_hidden;
    QPointer<QLabel> m_hint;
};
