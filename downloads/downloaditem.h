#pragma once

#include "downloadfolder.h"

#include <QObject>
#include <QPointer>

class QWebEngineDownloadRequest;

// One download's file: written under its reserved temporary name, moved to its final
// name once complete, or cleaned up after a failure or cancel; and the outcome with its
// status text. Knows no widget: a download bar's row shows it. Downloads owns every item
// and deletes it once the user is done with it.
class DownloadItem : public QObject
{
    Q_OBJECT

public:
    enum class Outcome { Running, Completed, Cancelled, Failed };
    Q_ENUM(Outcome)

    // The folder must outlive the item; an invalid reservation has nothing to clean up.
    DownloadItem(DownloadFolder &folder, const DownloadFolder::Reservation &reservation,
                 QObject *parent = nullptr);
    // One that still runs is stopped and leaves nothing behind.
    ~DownloadItem() override;

    // Follows the engine's transfer from now on.
    void follow(QWebEngineDownloadRequest *request);

    Outcome outcome() const { return m_outcome; }
    // The file's name: the reserved one, or the one it got when that was taken meanwhile.
    QString fileName() const { return m_fileName; }
    // Where the finished file is; empty until completed.
    QString filePath() const { return m_filePath; }
    QString statusText() const { return m_status; }
    qint64 receivedBytes() const { return m_received; }
    // Negative when the server gave no length.
    qint64 totalBytes() const { return m_total; }

    // What the transfer reports; ignored once the outcome is known.
    void progress(qint64 received, qint64 total);
    void complete(qint64 bytes);
    void cancelled();
    // reason as DownloadTexts::failed takes it.
    void interrupted(int reason, const QString &engineText);
    void fail(const QString &text);

    // The user's Cancel: stops the transfer, which then reports it cancelled.
    void cancel();
    // The user is done with it: stopped if it still runs, then dismissed() tells its owner.
    void dismiss();

signals:
    void changed();
    void dismissed();

private:
    void followRequest();
    void end(Outcome outcome, const QString &status);

    DownloadFolder &m_folder;
    DownloadFolder::Reservation m_reservation;
    QPointer<QWebEngineDownloadRequest> m_request;
    Outcome m_outcome = Outcome::Running;
    QString m_fileName;
    QString m_filePath;
    QString m_status;
    qint64 m_received = 0;
    qint64 m_total = -1;
};
