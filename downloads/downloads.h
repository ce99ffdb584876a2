#pragma once

#include "downloadfolder.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class DownloadBar;
class QWebEngineDownloadRequest;
class QWebEnginePage;
class QWebEngineProfile;

// Every download of a profile, from any window: saved into the user's download folder
// under a safe name that replaces no file, and shown in the download bar of the window
// it came from.
class Downloads : public QObject
{
    Q_OBJECT

public:
    explicit Downloads(QWebEngineProfile *profile, QObject *parent = nullptr);
    ~Downloads() override;

    // The bar shows the downloads of the pages `owns` says are its window's. A download
    // no bar owns goes to the bar added last; with no bar at all it is refused, since
    // nothing could finish or clean it up.
    void addBar(DownloadBar *bar, std::function<bool(const QWebEnginePage *)> owns);

    const DownloadFolder &folder() const { return m_folder; }

private:
    struct Bar {
        QPointer<DownloadBar> bar;
        std::function<bool(const QWebEnginePage *)> owns;
    };

    void start(QWebEngineDownloadRequest *request);
    DownloadBar *barFor(const QWebEnginePage *page);

    DownloadFolder m_folder;
    QList<Bar> m_bars;
};
