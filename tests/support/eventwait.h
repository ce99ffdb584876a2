#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

// Waiting for a condition in a running event loop, for tests that run the web engine in
// their own process. The engine's browser thread is the main thread: its work reaches it
// as events. QTest's own waits (qWaitFor, qWait, qWaitForWindow*, and through them Qt's
// QTRY_ macros) sleep 10 ms between passes over the events, so each step the engine takes
// on this thread waits for the next pass, and a page's load, made of hundreds of such
// steps, takes seconds of an idle machine. Here the thread sleeps only until the next
// event comes, and the condition is looked at again every few milliseconds.
//
// The ZTRY_ macros below are these waits with QTRY_'s checks at the end; Qt's own QTRY_
// macros keep their meaning for the tests that don't run the engine.
namespace EventWait {

// How long a test waits for what a user would wait for: a window on screen, a page. A
// machine that starts many engine tests at once takes seconds for what an idle one does
// at once, and a wait that holds returns as soon as it holds.
constexpr int DefaultTimeoutMs = 20000;
constexpr int WindowTimeoutMs = 30000;

// True once predicate() holds; false if it still does not after timeoutMs. As
// QTest::qWaitFor: no event is handled when it holds already, and objects whose deletion
// is pending are deleted between looks.
template<typename Predicate>
bool until(Predicate predicate, int timeoutMs = 5000)
{
    if (predicate())
        return true;
    const QDeadlineTimer deadline(timeoutMs, Qt::PreciseTimer);
    for (;;) {
        // Events as they come for a short while, then back here: a deletion asked for at
        // this level is done only from this level.
        QEventLoop loop;
        QTimer::singleShot(qBound(qint64(0), deadline.remainingTime(), qint64(10)), &loop, &QEventLoop::quit);
        loop.exec();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (predicate())
            return true;
        if (deadline.hasExpired())
            return false;
    }
}

// As until(), and it stops as soon as the running test has failed.
template<typename Predicate>
bool untilOrFailed(Predicate predicate, int timeoutMs)
{
    return until([&] { return QTest::currentTestFailed() || bool(predicate()); }, timeoutMs);
}

// What a ZTRY_ check that timed out says: how long it waited and, as Qt's QTRY_ do,
// whether a longer wait would have done (it waits as long again to tell).
struct TimedOut {
    QByteArray message;
    bool heldLater = false;
};
template<typename Predicate>
TimedOut timedOut(const char *expression, int timeoutMs, Predicate predicate)
{
    TimedOut outcome;
    outcome.message =
        QByteArray("\"") + expression + "\" did not hold within " + QByteArray::number(timeoutMs) + " ms";
    QElapsedTimer more;
    more.start();
    outcome.heldLater = until(predicate, timeoutMs);
    if (outcome.heldLater)
        outcome.message += ", but did " + QByteArray::number(timeoutMs + more.elapsed()) +
            " ms after the wait began: the bound is too short";
    return outcome;
}

// A widget's or window's waits for the screen, as QTest::qWaitForWindowExposed and
// qWaitForWindowActive, bounded as a user would wait. A wait that times out says so, with
// how long it waited, before the test's check fails.
inline bool windowState(QWindow *window, bool active, int timeoutMs, const char *what)
{
    const bool reached =
        window && until([&] { return active ? window->isActive() : window->isExposed(); }, timeoutMs);
    if (!reached)
        qWarning("the window%s%s was not %s within %d ms", *what ? " " : "", what,
                 active ? "active" : "exposed", timeoutMs);
    return reached;
}
inline QWindow *windowOf(QWidget *widget, int timeoutMs)
{
    // A widget's native window exists only once it is shown.
    until([&] { return widget->window()->windowHandle() != nullptr; }, timeoutMs);
    return widget->window()->windowHandle();
}
inline bool windowExposed(QWindow *window, int timeoutMs = WindowTimeoutMs)
{
    return windowState(window, false, timeoutMs, qPrintable(window ? window->title() : QString()));
}
inline bool windowActive(QWindow *window, int timeoutMs = WindowTimeoutMs)
{
    return windowState(window, true, timeoutMs, qPrintable(window ? window->title() : QString()));
}
inline bool windowExposed(QWidget *widget, int timeoutMs = WindowTimeoutMs)
{
    return windowState(windowOf(widget, timeoutMs), false, timeoutMs, widget->metaObject()->className());
}
inline bool windowActive(QWidget *widget, int timeoutMs = WindowTimeoutMs)
{
    return windowState(windowOf(widget, timeoutMs), true, timeoutMs, widget->metaObject()->className());
}

} // namespace EventWait

// QTRY_VERIFY, QTRY_COMPARE and the like, waiting as above. A check that timed out fails
// saying how long it waited.
#define ZTRY_CHECK_IMPL(holds, text, timeout)                                                  \
    const int zTryTimeout = (timeout);                                                         \
    if (!EventWait::untilOrFailed([&] { return bool(holds); }, zTryTimeout) &&                 \
        !QTest::currentTestFailed()) {                                                         \
        const auto zTry = EventWait::timedOut(text, zTryTimeout, [&] { return bool(holds); }); \
        if (zTry.heldLater)                                                                    \
            QFAIL(zTry.message.constData());                                                   \
        qWarning("%s", zTry.message.constData());                                              \
    }

#define ZTRY_VERIFY2_WITH_TIMEOUT(expr, messageExpression, timeout) \
    do {                                                            \
        ZTRY_CHECK_IMPL(expr, #expr, timeout)                       \
        QVERIFY2(expr, messageExpression);                          \
    } while (false)
#define ZTRY_VERIFY2(expr, messageExpression) \
    ZTRY_VERIFY2_WITH_TIMEOUT(expr, messageExpression, EventWait::DefaultTimeoutMs)

#define ZTRY_VERIFY_WITH_TIMEOUT(expr, timeout) \
    do {                                        \
        ZTRY_CHECK_IMPL(expr, #expr, timeout)   \
        QVERIFY(expr);                          \
    } while (false)
#define ZTRY_VERIFY(expr) ZTRY_VERIFY_WITH_TIMEOUT(expr, EventWait::DefaultTimeoutMs)

#define ZTRY_COMPARE_WITH_TIMEOUT(expr, expected, timeout)                     \
    do {                                                                       \
        ZTRY_CHECK_IMPL((expr) == (expected), #expr " == " #expected, timeout) \
        QCOMPARE(expr, expected);                                              \
    } while (false)
#define ZTRY_COMPARE(expr, expected) ZTRY_COMPARE_WITH_TIMEOUT(expr, expected, EventWait::DefaultTimeoutMs)
