#include "enginesettle.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

namespace EngineSettle {

namespace {
// Generous for work that is queued, not waited for; every window is already gone, so
// the user sees nothing of it.
constexpr int settleMs = 150;
} // namespace

void settle()
{
    if (!QCoreApplication::instance())
        return;
    // Deletions asked for while the main loop ran are otherwise never done after it ends.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QEventLoop loop;
    QTimer::singleShot(settleMs, &loop, &QEventLoop::quit);
    loop.exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace EngineSettle
