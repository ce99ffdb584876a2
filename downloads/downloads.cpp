#include "downloads.h"

#include "downloadbar.h"
#include "downloadname.h"
#include "downloadrow.h"
#include "downloadtext.h"

#include <QStandardPaths>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>

Downloads::Downloads(QWebEngineProfile *profile, QObject *parent)
    : QObject(parent),
      m_folder(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation))
{
    connect(profile, &QWebEngineProfile::downloadRequested, this, &Downloads::start);
}

Downloads::~Downloads()
{
    // Rows clean up through the folder, so they go while it still exists.
    for (DownloadBar *bar : bars())
        bar->clear();
}

void Downloads::addBar(DownloadBar *bar)
{
    m_bars.append(bar);
}

QList<DownloadBar *> Downloads::bars()
{
    m_bars.removeAll(nullptr);
    QList<DownloadBar *> live;
    for (const QPointer<DownloadBar> &bar : std::as_const(m_bars))
        live.append(bar);
    return live;
}

void Downloads::show(DownloadRow *row, const QWebEnginePage *page)
{
    emit started(row, page);
    if (!row->parent())
        bars().constLast()->add(row);
}

void Downloads::start(QWebEngineDownloadRequest *request)
{
    if (request->state() != QWebEngineDownloadRequest::DownloadRequested)
        return;
    // A saved page (Ctrl+S, the context menu) is kept as one web archive file, so that the
    // reserved name covers all of it: the complete format would also write a folder of its
    // parts beside it, under a name nobody reserved.
    if (request->isSavePageDownload())
        request->setSavePageFormat(QWebEngineDownloadRequest::MimeHtmlSaveFormat);
    if (bars().isEmpty()) {
        request->cancel();
        return;
    }
    const QString suggested =
        request->suggestedFileName().isEmpty() ? request->downloadFileName() : request->suggestedFileName();
    QString error;
    const DownloadFolder::Reservation reservation = m_folder.reserve(suggested, &error);
    if (!reservation.isValid()) {
        request->cancel();
        auto *row = new DownloadRow(nullptr, {DownloadName::safe(suggested), QString()}, &m_folder);
        row->fail(DownloadText::notSaved(error));
        show(row, request->page());
        return;
    }
    // The engine writes under the temporary name; the row renames it once complete.
    request->setDownloadDirectory(m_folder.path());
    request->setDownloadFileName(reservation.tempName);
    request->accept();
    show(new DownloadRow(request, reservation, &m_folder), request->page());
}
