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
    for (const Bar &entry : std::as_const(m_bars)) {
        if (entry.bar)
            entry.bar->clear();
    }
}

void Downloads::addBar(DownloadBar *bar, std::function<bool(const QWebEnginePage *)> owns)
{
    m_bars.append({bar, std::move(owns)});
}

DownloadBar *Downloads::barFor(const QWebEnginePage *page)
{
    m_bars.removeIf([](const Bar &entry) { return entry.bar.isNull(); });
    for (const Bar &entry : std::as_const(m_bars)) {
        if (page && entry.owns(page))
            return entry.bar;
    }
    return m_bars.isEmpty() ? nullptr : m_bars.constLast().bar.data();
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
    DownloadBar *bar = barFor(request->page());
    if (!bar) {
        request->cancel();
        return;
    }
    const QString suggested =
        request->suggestedFileName().isEmpty() ? request->downloadFileName() : request->suggestedFileName();
    QString error;
    const DownloadFolder::Reservation reservation = m_folder.reserve(suggested, &error);
    if (!reservation.isValid()) {
        request->cancel();
        auto *row = new DownloadRow(nullptr, {DownloadName::safe(suggested), QString()}, &m_folder, bar);
        row->fail(DownloadText::notSaved(error));
        bar->add(row);
        return;
    }
    // The engine writes under the temporary name; the row renames it once complete.
    request->setDownloadDirectory(m_folder.path());
    request->setDownloadFileName(reservation.tempName);
    request->accept();
    bar->add(new DownloadRow(request, reservation, &m_folder, bar));
}
