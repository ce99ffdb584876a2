#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

// Waiting for a condition in a running event loop, for tests that run the web engine in
// their own process. The engine's browser thread is the main thread: its work reaches it
// as events. QTest's own waits (qWaitFor, qWait, and through them the QTRY_ macros) sleep
// 10 ms between passes over the events, so each step the engine takes on this thread
// waits for the next pass, and a page's load, made of hundreds of such steps, takes
// seconds of an idle machine. Here the thread sleeps only until the next event comes, and
// the condition is looked at again every few milliseconds.
namespace EventWait {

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

// As until(), and it stops as soon as the running test has failed (as the QTRY_ macros do).
template<typename Predicate>
bool untilOrFailed(Predicate predicate, int timeoutMs)
{
    return until([&] { return QTest::currentTestFailed() || bool(predicate()); }, timeoutMs);
}

} // namespace EventWait

// The QTRY_ macros, with the same checks at the end, waiting as above.
#undef QTRY_VERIFY_WITH_TIMEOUT
#undef QTRY_VERIFY
#undef QTRY_VERIFY2_WITH_TIMEOUT
#undef QTRY_VERIFY2
#undef QTRY_COMPARE_WITH_TIMEOUT
#undef QTRY_COMPARE

#define QTRY_VERIFY_WITH_TIMEOUT(expr, timeout)                              \
    do {                                                                     \
        (void)EventWait::untilOrFailed([&] { return bool(expr); }, timeout); \
        QVERIFY(expr);                                                       \
    } while (false)
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, 5000)

#define QTRY_VERIFY2_WITH_TIMEOUT(expr, messageExpression, timeout)          \
    do {                                                                     \
        (void)EventWait::untilOrFailed([&] { return bool(expr); }, timeout); \
        QVERIFY2(expr, messageExpression);                                   \
    } while (false)
#define QTRY_VERIFY2(expr, messageExpression) QTRY_VERIFY2_WITH_TIMEOUT(expr, messageExpression, 5000)

#define QTRY_COMPARE_WITH_TIMEOUT(expr, expected, timeout)                                   \
    do {                                                                                     \
        (void)EventWait::untilOrFailed([&] { return bool((expr) == (expected)); }, timeout); \
        QCOMPARE(expr, expected);                                                            \
    } while (false)
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, 5000)
