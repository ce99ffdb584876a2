#include "fullscreenmode.h"

#include "pagetexts.h"
#include "screengeometry.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QWebEngineFullScreenRequest>
#include <QWebEnginePage>
#include <QWidget>

#include <utility>

namespace {
// Long enough to read, short enough not to sit on the clip.
constexpr int exitHintMs = 4000;
constexpr int exitHintTop = 24;
} // namespace

FullScreenMode::FullScreenMode(QWebEnginePage *page, QWidget *pageArea)
    : QObject(pageArea),
      m_page(page),
      m_pageArea(pageArea)
{
    connect(page, &QWebEnginePage::fullScreenRequested, this, &FullScreenMode::handleRequest);
    // A renderer that dies in fullscreen never asks to leave it.
    connect(page, &QWebEnginePage::renderProcessTerminated, this, &FullScreenMode::restore);
}

FullScreenMode::~FullScreenMode()
{
    qApp->removeEventFilter(this);
}

QRect FullScreenMode::windowedOuterBounds() const
{
    return isActive() ? m_outerBefore : ScreenGeometry::outerBounds(m_pageArea->window());
}

void FullScreenMode::handleRequest(QWebEngineFullScreenRequest request)
{
    request.accept();
    if (request.toggleOn())
        enter();
    else
        restore();
}

void FullScreenMode::enter()
{
    if (isActive())
        return;
    m_window = m_pageArea->window();
    m_stateBefore = m_window->windowState() & ~(Qt::WindowActive | Qt::WindowMinimized);
    m_geometryBefore = m_window->geometry();
    m_outerBefore = ScreenGeometry::outerBounds(m_window);

    emit activeChanged(true);
    m_window->setWindowState(m_stateBefore | Qt::WindowFullScreen);
    // Escape reaches whichever widget has the focus, the page's own most of the time.
    qApp->installEventFilter(this);
    showExitHint();
}

// Nothing else on screen tells how to get the window back.
void FullScreenMode::showExitHint()
{
    delete m_hint;
    m_hint = new QLabel(PageTexts::FullScreen::exitHint(), m_pageArea);
    m_hint->setObjectName(QStringLiteral("fullScreenHint"));
    m_hint->setAccessibleName(m_hint->text());
    QFont font = m_hint->font();
    if (font.pixelSize() > 0)
        font.setPixelSize(font.pixelSize() * 3 / 2);
    else
        font.setPointSizeF(font.pointSizeF() * 1.25);
    m_hint->setFont(font);
    m_hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_hint->setStyleSheet(
        QStringLiteral("QLabel#fullScreenHint { background: rgba(32, 33, 36, 230); color: white;"
                       " border-radius: 6px; padding: 10px 18px; }"));
    placeExitHint();
    m_hint->show();
    m_hint->raise();
    QTimer::singleShot(exitHintMs, m_hint, &QObject::deleteLater);
}

void FullScreenMode::placeExitHint()
{
    if (!m_hint)
        return;
    m_hint->adjustSize();
    m_hint->move((m_pageArea->width() - m_hint->width()) / 2, exitHintTop);
}

void FullScreenMode::restore()
{
    if (!isActive())
        return;
    qApp->removeEventFilter(this);
    delete m_hint;
    QWidget *window = std::exchange(m_window, nullptr);
    window->setWindowState(m_stateBefore);
    if (!(m_stateBefore & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        window->setGeometry(m_geometryBefore);
    emit activeChanged(false);
}

bool FullScreenMode::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_pageArea && event->type() == QEvent::Resize)
        placeExitHint();
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget *>(watched)->window() == m_window) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            // The page hears that it left fullscreen and asks for the window back.
            m_page->triggerAction(QWebEnginePage::ExitFullScreen);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
