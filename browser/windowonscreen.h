#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

// Calls back once a widget's window is on screen as the user first sees it: exposed and
// drawn, and focused as the window manager focuses new windows. What runs then (the
// engine's start, which holds up this thread for a while) comes after the window, not
// before it. A window that is hidden, minimized or given no focus soon does not hold
// the call back.
class WindowOnScreen : public QObject
{
    Q_OBJECT

public:
    // Calls `then` from the event loop, unless `context` is gone by then.
    static void then(QWidget *widget, QObject *context, std::function<void()> then);

private:
    WindowOnScreen(QWidget *window, QObject *context, std::function<void()> then);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void check();
    void finish();

    QPointer<QWidget> m_window;
    QPointer<QObject> m_context;
    std::function<void()> m_then;
    bool m_activationWaited = false;
    bool m_activationGivenUp = false;
    bool m_checkQueued = false;
};
