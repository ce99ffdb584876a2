#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>

class QLabel;
class QWebEngineFullScreenRequest;
class QWebEnginePage;
class QWidget;

// Gives a page the whole screen when it asks for it (a player's fullscreen button): the
// page's window goes fullscreen, and gets back its state and bounds exactly when the
// page leaves fullscreen or Escape is pressed. Whatever shares the window with the page
// steps aside on activeChanged, so that the page alone fills the screen.
class FullScreenMode : public QObject
{
    Q_OBJECT

public:
    // pageArea is what stays visible; the window is the one it sits in at the request.
    FullScreenMode(QWebEnginePage *page, QWidget *pageArea);
    ~FullScreenMode() override;

    bool isActive() const { return !m_window.isNull(); }

    // The window's outer bounds in screen pixels as they were before the page made it
    // fullscreen; its current ones otherwise. What the settings keep.
    QRect windowedOuterBounds() const;

signals:
    void activeChanged(bool active);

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
    QPointer<QLabel> m_hint;
};
