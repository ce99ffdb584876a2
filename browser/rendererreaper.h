#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class ProcessWatch;
class QWebEnginePage;

// Makes sure the renderers of pages the program lets go of end: each one that served
// only released pages is watched, without waiting, and ended if it is still running at
// a deadline. One for the program's run, made where its end is, and handed to every
// browser host; at the end the profile waits until it is idle.
class RendererReaper : public QObject
{
    Q_OBJECT

public:
    explicit RendererReaper(QObject *parent = nullptr);
    ~RendererReaper() override;

    // Every page shown, so that releasing some knows which renderers still serve
    // another.
    void track(QWebEnginePage *page);

    // Runs `release`, which deletes pages, then watches the renderers that served them
    // and no page that is left.
    void releasePages(const QList<QWebEnginePage *> &pages, const std::function<void()> &release);

    // True once every page shown has gone and every renderer watched has ended.
    bool isIdle() const;

signals:
    // Follows, from the event loop, when a page or a renderer goes and leaves it idle.
    void idle();

private:
    void tellIfIdle();

    QList<QPointer<QWebEnginePage>> m_pages;
    QList<QPointer<ProcessWatch>> m_watches;
};
