#pragma once

#include "downloadfolder.h"
#include "downloaditem.h"

#include <QList>
#include <QObject>
#include <QPointer>

class DownloadBar;
class QWebEngineDownloadRequest;
class QWebEnginePage;
class QWebEngineProfile;

// Every download of a profile, from any window: saved into the user's download folder
// under a safe name that replaces no file, and shown in the download bar of the window
// it came from. Which window that is, the browser knows: it answers started() by adding
// the download to that window's bar. Owns every download's item, and deletes it once
// the user is done with it.
class Downloads : public QObject
{
    Q_OBJECT

public:
    explicit Downloads(QWebEngineProfile *profile, QObject *parent = nullptr);
    ~Downloads() override;

    // A bar that can show downloads. A download that no bar took when it started goes to
    // the bar added last; with no bar at all it is refused, since nothing could finish or
    // clean it up.
    void addBar(DownloadBar *bar);

    const DownloadFolder &folder() const { return m_folder; }

signals:
    // A download that page asked for has begun (or failed at once). The bar of the window
    // showing page adds it now, while the signal is delivered.
    void started(DownloadItem *item, const QWebEnginePage *page);

private:
    void start(QWebEngineDownloadRequest *request);
    DownloadItem *newItem(const DownloadFolder::Reservation &reservation);
    void show(DownloadItem *item, const QWebEnginePage *page);
    QList<DownloadBar *> bars();

    DownloadFolder m_folder;
    QList<QPointer<DownloadBar>> m_bars;
    QList<DownloadItem *> m_items;
};
