#include "windowonscreen.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {
// A window manager that focuses new windows does so as it shows them; past this, the
// window is taken to get no focus of its own accord.
constexpr int activationWaitMs = 250;
} // namespace

void WindowOnScreen::then(QWidget *widget, QObject *context, std::function<void()> then)
{
    new WindowOnScreen(widget->window(), context, std::move(then));
}

WindowOnScreen::WindowOnScreen(QWidget *window, QObject *context, std::function<void()> then)
    : QObject(context),
      m_window(window),
      m_context(context),
      m_then(std::move(then))
{
    window->installEventFilter(this);
    if (QWindow *handle = window->windowHandle())
        handle->installEventFilter(this);
    check();
}

bool WindowOnScreen::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Expose:
    case QEvent::WindowActivate:
    case QEvent::WindowStateChange:
    case QEvent::Hide:
        // Seen before the window handles it: look once it has (drawn, say).
        if (!m_checkQueued) {
            m_checkQueued = true;
            QTimer::singleShot(0, this, [this] {
                m_checkQueued = false;
                check();
            });
        }
        break;
    default:
        break;
    }
    return false;
}

void WindowOnScreen::check()
{
    QWidget *window = m_window;
    if (!window || !window->isVisible() || window->isMinimized()) {
        finish();
        return;
    }
    const QWindow *handle = window->windowHandle();
    if (!handle || !handle->isExposed())
        return;
    if (window->isActiveWindow() || m_activationGivenUp) {
        finish();
        return;
    }
    if (m_activationWaited)
        return;
    m_activationWaited = true;
    QTimer::singleShot(activationWaitMs, this, [this] {
        m_activationGivenUp = true;
        check();
    });
}

void WindowOnScreen::finish()
{
    if (m_window) {
        m_window->removeEventFilter(this);
        if (QWindow *handle = m_window->windowHandle())
            handle->removeEventFilter(this);
    }
    // From the event loop, also when called from the constructor, and only once.
    const std::function<void()> then = std::exchange(m_then, nullptr);
    deleteLater();
    if (!then || !m_context)
        return;
    QTimer::singleShot(0, m_context, then);
}
