/*
 * Takes one download from its reservation to a single outcome. Signals from the engine's request
 * lead to followRequest(), which reads state and reason together and picks complete(), cancelled()
 * or interrupted(). Those endings act only while m_outcome is Running, so the first one wins and
 * later reports change nothing. Each settles the files through m_folder before end() publishes the
 * outcome.
 */
#include "downloaditem.h"

#include "downloadtexts.h"

#include <QFileInfo>
#include <QWebEngineDownloadRequest>

DownloadItem::DownloadItem(DownloadFolder &folder, const DownloadFolder::Reservation &reservation,
                           QObject *parent)
    : QObject(parent),
      m_folder(folder),
      m_reservation(reservation),
      m_fileName(reservation.finalName),
      m_status(DownloadTexts::progress(0, -1))
{ }

DownloadItem::~DownloadItem()
{
    // Closing the window mid-download: stop it and leave nothing behind.
    if (m_outcome == Outcome::Running) {
        if (m_request)
            m_request->cancel();
        // If the cancel was already reported back through cancelled(), this finds nothing left to
        // remove; without a request it is the only cleanup.
        m_folder.abandon(m_reservation);
    }
}

void DownloadItem::follow(QWebEngineDownloadRequest *request)
{
    // A QPointer turns null when the engine deletes the request, hence the checks before each use.
    m_request = request;
    const auto updateProgress = [this] {
        if (m_request)
            progress(m_request->receivedBytes(), m_request->totalBytes());
    };
    connect(request, &QWebEngineDownloadRequest::receivedBytesChanged, this, updateProgress);
    connect(request, &QWebEngineDownloadRequest::totalBytesChanged, this, updateProgress);
    connect(request, &QWebEngineDownloadRequest::stateChanged, this, &DownloadItem::followRequest);
    // A break may change only the reason and not the state, so both signals lead to the same
    // check.
    connect(request, &QWebEngineDownloadRequest::interruptReasonChanged, this, &DownloadItem::followRequest);
    // Picks up bytes counted before the signals were connected.
    updateProgress();
}

void DownloadItem::followRequest()
{
    if (!m_request)
        return;
    const QWebEngineDownloadRequest::DownloadState state = m_request->state();
    const QWebEngineDownloadRequest::DownloadInterruptReason reason = m_request->interruptReason();
    // The order matters: UserCanceled also differs from NoReason, so testing for a break first
    // would show a user's cancel as a failure.
    if (state == QWebEngineDownloadRequest::DownloadCompleted) {
        complete(m_request->receivedBytes());
    } else if (state == QWebEngineDownloadRequest::DownloadCancelled ||
               reason == QWebEngineDownloadRequest::UserCanceled) {
        cancelled();
    } else if (state == QWebEngineDownloadRequest::DownloadInterrupted ||
               reason != QWebEngineDownloadRequest::NoReason) {
        // A broken transfer is reported as an interrupt reason while the state still says
        // in progress: the engine then retries a few times and leaves it hanging for a
        // resume, which we don't offer. It ends at the first break.
        interrupted(reason, m_request->interruptReasonString());
    }
}

void DownloadItem::progress(qint64 received, qint64 total)
{
    if (m_outcome != Outcome::Running)
        return;
    m_received = received;
    // Zero counts as unknown too: progress(500, 0) stores 500 and -1.
    m_total = total > 0 ? total : -1;
    m_status = DownloadTexts::progress(m_received, m_total);
    emit changed();
}

void DownloadItem::complete(qint64 bytes)
{
    if (m_outcome != Outcome::Running)
        return;
    QString error;
    // On failure finish() has already abandoned the reservation, so the branch below only records
    // the outcome.
    const QString path = m_folder.finish(m_reservation, &error);
    if (path.isEmpty()) {
        end(Outcome::Failed, DownloadTexts::notSaved(error));
        return;
    }
    m_filePath = path;
    // The name can differ from the reserved one: "a.txt" taken meanwhile gives "a (1).txt".
    m_fileName = QFileInfo(path).fileName();
    m_received = bytes;
    end(Outcome::Completed, DownloadTexts::completed(bytes));
}

void DownloadItem::cancelled()
{
    if (m_outcome != Outcome::Running)
        return;
    m_folder.abandon(m_reservation);
    end(Outcome::Cancelled, DownloadTexts::cancelled());
}

void DownloadItem::interrupted(int reason, const QString &engineText)
{
    fail(DownloadTexts::failed(reason, engineText));
}

void DownloadItem::fail(const QString &text)
{
    if (m_outcome != Outcome::Running)
        return;
    // The outcome first: the engine answers the cancel with state changes of its own.
    m_outcome = Outcome::Failed;
    if (m_request)
        m_request->cancel();
    m_folder.abandon(m_reservation);
    // Sets the same outcome again; the call is needed for the status text and the changed()
    // signal.
    end(Outcome::Failed, text);
}

void DownloadItem::cancel()
{
    // With a live request the item stays Running until the engine reports the cancel to
    // followRequest(). Without one nobody would report it, so cancelled() ends it directly, or
    // does nothing if it has ended.
    if (m_request && m_outcome == Outcome::Running)
        m_request->cancel();
    else
        cancelled();
}

void DownloadItem::dismiss()
{
    if (m_outcome == Outcome::Running) {
        if (m_request)
            m_request->cancel();
        // Doesn't wait for the engine's report, because the owner lets go of the item on
        // dismissed(). If the report came during cancel(), this returns at once.
        cancelled();
    }
    emit dismissed();
}

void DownloadItem::end(Outcome outcome, const QString &status)
{
    m_outcome = outcome;
    m_status = status;
    // Emitted last, so a slot that reads the item sees the new outcome and text together.
    emit changed();
}
