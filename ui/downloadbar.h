#pragma once

#include "ui/downloadfolder.h"

#include <QWidget>

class DownloadRow;
class QVBoxLayout;
class QWebEngineDownloadRequest;
class QWebEngineProfile;

// The slim bar below the page that lists the profile's downloads; hidden while it has
// nothing to show. Every download of the profile, from any window, is saved through it
// into the user's download folder.
class DownloadBar : public QWidget
{
    Q_OBJECT

public:
    explicit DownloadBar(QWebEngineProfile *profile, QWidget *parent = nullptr);
    ~DownloadBar() override;

    QList<DownloadRow *> rows() const;
    const DownloadFolder &folder() const { return m_folder; }

private:
    void start(QWebEngineDownloadRequest *request);
    void add(DownloadRow *row);
    void remove(DownloadRow *row);

    DownloadFolder m_folder;
    QVBoxLayout *m_rows;
};
