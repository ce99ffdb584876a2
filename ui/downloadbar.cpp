#include "ui/downloadbar.h"

#include "ui/downloadname.h"
#include "ui/downloadrow.h"
#include "ui/downloadtext.h"

#include <QFrame>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>

namespace {
// Finished rows beyond this many go, oldest first, so the bar stays slim.
constexpr int maxRows = 4;
} // namespace

DownloadBar::DownloadBar(QWebEngineProfile *profile, QWidget *parent)
    : QWidget(parent),
      m_folder(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(0);
    layout->addLayout(m_rows);
    hide();

    connect(profile, &QWebEngineProfile::downloadRequested, this, &DownloadBar::start);
}

DownloadBar::~DownloadBar()
{
    // Rows clean up through the folder, so they go while it still exists.
    qDeleteAll(rows());
}

QList<DownloadRow *> DownloadBar::rows() const
{
    return findChildren<DownloadRow *>(QString(), Qt::FindDirectChildrenOnly);
}

void DownloadBar::start(QWebEngineDownloadRequest *request)
{
    if (request->state() != QWebEngineDownloadRequest::DownloadRequested)
        return;
    // A saved page (Ctrl+S, the context menu) is kept as one web archive file, so that the
    // reserved name covers all of it: the complete format would also write a folder of its
    // parts beside it, under a name nobody reserved.
    if (request->isSavePageDownload())
        request->setSavePageFormat(QWebEngineDownloadRequest::MimeHtmlSaveFormat);
    const QString suggested =
        request->suggestedFileName().isEmpty() ? request->downloadFileName() : request->suggestedFileName();
    QString error;
    const DownloadFolder::Reservation reservation = m_folder.reserve(suggested, &error);
    if (!reservation.isValid()) {
        request->cancel();
        auto *row = new DownloadRow(nullptr, {DownloadName::safe(suggested), QString()}, &m_folder, this);
        row->fail(DownloadText::notSaved(error));
        add(row);
        return;
    }
    // The engine writes under the temporary name; the row renames it once complete.
    request->setDownloadDirectory(m_folder.path());
    request->setDownloadFileName(reservation.tempName);
    request->accept();
    add(new DownloadRow(request, reservation, &m_folder, this));
}

void DownloadBar::add(DownloadRow *row)
{
    connect(row, &DownloadRow::closeRequested, this, [this, row] { remove(row); });
    m_rows->addWidget(row);
    qsizetype excess = rows().size() - maxRows;
    for (DownloadRow *old : rows()) {
        if (excess <= 0)
            break;
        if (old != row && old->outcome() != DownloadRow::Outcome::Running) {
            delete old;
            --excess;
        }
    }
    show();
}

void DownloadBar::remove(DownloadRow *row)
{
    row->deleteLater();
    if (rows().size() <= 1)
        hide();
}
