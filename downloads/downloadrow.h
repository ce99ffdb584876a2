#pragma once

#include "downloadfolder.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;
class QWebEngineDownloadRequest;

// One download in the download bar: its name, progress while it runs (with Cancel), and
// once it ends Open / Show in folder, or why it failed. Moves the finished file to its
// final name, or cleans up after a failure or cancel.
class DownloadRow : public QWidget
{
    Q_OBJECT

public:
    enum class Outcome { Running, Completed, Cancelled, Failed };

    // request may be null for a download that was refused before it started.
    DownloadRow(QWebEngineDownloadRequest *request, const DownloadFolder::Reservation &reservation,
                DownloadFolder *folder, QWidget *parent = nullptr);
    ~DownloadRow() override;

    Outcome outcome() const { return m_outcome; }
    QString filePath() const { return m_filePath; }
    QString statusText() const;

    void fail(const QString &text);

signals:
    void closeRequested();

private:
    void updateProgress();
    void followState();
    void showOutcome(Outcome outcome, const QString &status);
    void openFile();
    void openFolder();

    QPointer<QWebEngineDownloadRequest> m_request;
    DownloadFolder::Reservation m_reservation;
    DownloadFolder *m_folder;
    Outcome m_outcome = Outcome::Running;
    QString m_filePath;

    QLabel *m_name;
    QProgressBar *m_progress;
    QLabel *m_status;
    QPushButton *m_cancel;
    QPushButton *m_open;
    QPushButton *m_showFolder;
    QToolButton *m_close;
};
