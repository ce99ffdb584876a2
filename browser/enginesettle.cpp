#include "enginesettle.h"

#include "browserprofile.h"
#include "rendererreaper.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

namespace EngineSettle {

namespace {
// Far beyond a stuck renderer's deadline and its end: only an engine that never answers
// reaches it, and every window is already gone then.
constexpr int safetyMs = 5000;

// Deletions asked for while the main loop ran are otherwise never done after it ends.
void deleteWhatWaits()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Runs this thread's ready work (posted events, due timers: the engine's own tasks
// come that way) until a pass finds none, without waiting for more.
void runUntilIdle(const QDeadlineTimer &deadline)
{
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher)
        return;
    do {
        deleteWhatWaits();
    } while (dispatcher->processEvents(QEventLoop::AllEvents) && !deadline.hasExpired());
}
} // namespace

void settle(RendererReaper *renderers, BrowserProfile *profile)
{
    if (!QCoreApplication::instance())
        return;
    const QDeadlineTimer deadline(safetyMs);
    deleteWhatWaits();
    if (renderers && !renderers->isIdle()) {
        QEventLoop loop;
        QObject::connect(renderers, &RendererReaper::idle, &loop, &QEventLoop::quit);
        QTimer::singleShot(deadline.remainingTime(), &loop, &QEventLoop::quit);
        loop.exec();
    }
    // An engine that never let its pages go keeps the profile until the profile goes.
    if (profile && (!renderers || renderers->isIdle()))
        profile->release();
    runUntilIdle(deadline);
}

} // namespace EngineSettle
