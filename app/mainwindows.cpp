#include "mainwindows.h"

#include "screengeometry.h"
#include "startupstate.h"
#include "zentrovamain.h"

#include <QScreen>

namespace {
// How far a new window sits from the last one, in design units, as desktops cascade.
constexpr int cascadeStep = 32;
} // namespace

MainWindows::MainWindows(BrowserProfile *profile, RendererReaper *renderers, QObject *parent)
    : QObject(parent),
      m_profile(profile),
      m_renderers(renderers)
{ }

MainWindows::~MainWindows()
{
    // Windows, and so their pages, go before the profile that outlives this.
    qDeleteAll(windows());
}

QList<Tmain *> MainWindows::windows() const
{
    QList<Tmain *> open;
    for (const QPointer<Tmain> &window : m_windows) {
        if (window)
            open.append(window);
    }
    return open;
}

Tmain *MainWindows::create()
{
    m_windows.removeAll(nullptr);
    auto *window = new Tmain(m_profile, m_renderers, &m_history);
    window->setAttribute(Qt::WA_DeleteOnClose);
    m_windows.append(window);
    return window;
}

Tmain *MainWindows::openFirst(LaunchShow how)
{
    Tmain *window = create();
    showAs(window, how);
    return window;
}

Tmain *MainWindows::openAnother()
{
    const QList<Tmain *> before = windows();
    Tmain *window = create();
    if (!before.isEmpty() && ScreenGeometry::positionsKnown()) {
        // The settings put every new window where the last one was saved; on top of an
        // open one it would look as if nothing had opened.
        const QWidget *last = before.constLast();
        const QRect lastOuter = ScreenGeometry::outerBounds(last);
        const int step = qRound(cascadeStep * ScreenGeometry::screenOf(last)->devicePixelRatio());
        const QRect outer = ScreenGeometry::outerBounds(window);
        ScreenGeometry::moveOuterTo(window, lastOuter.topLeft() + QPoint(step, step), outer.size());
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void MainWindows::closeAll()
{
    for (Tmain *window : windows())
        window->close();
}

void MainWindows::saveAll()
{
    for (Tmain *window : windows()) {
        QString error;
        if (!window->saveSettings(&error))
            qWarning("Zentrova: %s", qPrintable(error));
    }
}
