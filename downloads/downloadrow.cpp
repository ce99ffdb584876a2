#include "downloadrow.h"

#include "downloadtext.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QWebEngineDownloadRequest>

namespace {
constexpr int progressHeight = 6;
constexpr int progressWidth = 180;
constexpr int nameWidth = 260;
} // namespace

DownloadRow::DownloadRow(QWebEngineDownloadRequest *request, const DownloadFolder::Reservation &reservation,
                         DownloadFolder *folder, QWidget *parent)
    : QWidget(parent),
      m_request(request),
      m_reservation(reservation),
      m_folder(folder)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 2, 2, 2);

    m_name = new QLabel(this);
    m_name->setMaximumWidth(nameWidth);
    m_name->setText(m_name->fontMetrics().elidedText(reservation.finalName, Qt::ElideMiddle, nameWidth));
    m_name->setToolTip(reservation.finalName);
    layout->addWidget(m_name);

    m_progress = new QProgressBar(this);
    m_progress->setTextVisible(false);
    m_progress->setFixedSize(progressWidth, progressHeight);
    layout->addWidget(m_progress);

    m_status = new QLabel(this);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_status, 1);

    m_cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    m_open = new QPushButton(QStringLiteral("開く"), this);
    m_showFolder = new QPushButton(QStringLiteral("フォルダーを開く"), this);
    m_close = new QToolButton(this);
    m_close->setText(QStringLiteral("×"));
    m_close->setToolTip(QStringLiteral("閉じる"));
    m_close->setAutoRaise(true);
    for (QWidget *w : {static_cast<QWidget *>(m_cancel), static_cast<QWidget *>(m_open),
                       static_cast<QWidget *>(m_showFolder), static_cast<QWidget *>(m_close)})
        layout->addWidget(w);
    m_open->hide();
    m_showFolder->hide();
    m_close->hide();

    connect(m_open, &QPushButton::clicked, this, &DownloadRow::openFile);
    connect(m_showFolder, &QPushButton::clicked, this, &DownloadRow::openFolder);
    connect(m_close, &QToolButton::clicked, this, &DownloadRow::closeRequested);

    if (!request)
        return;
    connect(m_cancel, &QPushButton::clicked, request, &QWebEngineDownloadRequest::cancel);
    connect(request, &QWebEngineDownloadRequest::receivedBytesChanged, this, &DownloadRow::updateProgress);
    connect(request, &QWebEngineDownloadRequest::totalBytesChanged, this, &DownloadRow::updateProgress);
    connect(request, &QWebEngineDownloadRequest::stateChanged, this, &DownloadRow::followState);
    connect(request, &QWebEngineDownloadRequest::interruptReasonChanged, this, &DownloadRow::followState);
    updateProgress();
}

DownloadRow::~DownloadRow()
{
    // Closing the window mid-download: stop it and leave nothing behind.
    if (m_outcome == Outcome::Running) {
        if (m_request)
            m_request->cancel();
        m_folder->abandon(m_reservation);
    }
}

QString DownloadRow::statusText() const
{
    return m_status->text();
}

void DownloadRow::updateProgress()
{
    if (!m_request || m_outcome != Outcome::Running)
        return;
    const qint64 total = m_request->totalBytes();
    const qint64 received = m_request->receivedBytes();
    if (total > 0) {
        // QProgressBar counts in int: use per mille.
        m_progress->setRange(0, 1000);
        m_progress->setValue(int(received * 1000 / total));
    } else {
        m_progress->setRange(0, 0);
    }
    m_status->setText(DownloadText::progress(received, total));
}

void DownloadRow::followState()
{
    if (!m_request || m_outcome != Outcome::Running)
        return;
    const QWebEngineDownloadRequest::DownloadState state = m_request->state();
    const QWebEngineDownloadRequest::DownloadInterruptReason reason = m_request->interruptReason();
    if (state == QWebEngineDownloadRequest::DownloadCompleted) {
        QString error;
        m_filePath = m_folder->finish(m_reservation, &error);
        if (m_filePath.isEmpty()) {
            showOutcome(Outcome::Failed, DownloadText::notSaved(error));
            return;
        }
        m_name->setText(
            m_name->fontMetrics().elidedText(QFileInfo(m_filePath).fileName(), Qt::ElideMiddle, nameWidth));
        m_name->setToolTip(m_filePath);
        showOutcome(Outcome::Completed, DownloadText::completed(m_request->receivedBytes()));
    } else if (state == QWebEngineDownloadRequest::DownloadCancelled ||
               reason == QWebEngineDownloadRequest::UserCanceled) {
        m_folder->abandon(m_reservation);
        showOutcome(Outcome::Cancelled, DownloadText::cancelled());
    } else if (state == QWebEngineDownloadRequest::DownloadInterrupted ||
               reason != QWebEngineDownloadRequest::NoReason) {
        // A broken transfer is reported as an interrupt reason while the state still says
        // in progress: the engine then retries a few times and leaves it hanging for a
        // resume, which we don't offer. It ends at the first break.
        showOutcome(Outcome::Failed, DownloadText::failed(reason, m_request->interruptReasonString()));
        m_request->cancel();
        m_folder->abandon(m_reservation);
    }
}

void DownloadRow::fail(const QString &text)
{
    m_folder->abandon(m_reservation);
    showOutcome(Outcome::Failed, text);
}

void DownloadRow::showOutcome(Outcome outcome, const QString &status)
{
    m_outcome = outcome;
    m_status->setText(status);
    m_cancel->hide();
    m_progress->hide();
    m_close->show();
    const bool done = outcome == Outcome::Completed;
    m_open->setVisible(done);
    m_showFolder->setVisible(done);
}

void DownloadRow::openFile()
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(m_filePath));
}

void DownloadRow::openFolder()
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(m_filePath).absolutePath()));
}
