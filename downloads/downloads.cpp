#include "downloads.h"

#include "downloadbar.h"
#include "downloadname.h"
#include "downloadtexts.h"

#include <QStandardPaths>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>

#include <algorithm>

Downloads::Downloads(QWebEngineProfile *profile, QObject *parent)
    : QObject(parent),
      m_folder(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation))
{
    connect(profile, &QWebEngineProfile::downloadRequested, this, &Downloads::start);
}

Downloads::~Downloads()
{
    // Items clean up through the folder, so they go while it still exists.
    qDeleteAll(std::exchange(m_items, {}));
}

DownloadItem *Downloads::newItem(const DownloadFolder::Reservation &reservation)
{
    auto *item = new DownloadItem(m_folder, reservation, this);
    m_items.append(item);
    connect(item, &DownloadItem::dismissed, this, [this, item] {
        m_items.removeOne(item);
        item->deleteLater();
    });
    return item;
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

void Downloads::show(DownloadItem *item, const QWebEnginePage *page)
{
    emit started(item, page);
    const QList<DownloadBar *> all = bars();
    if (std::none_of(all.begin(), all.end(), [item](DownloadBar *bar) { return bar->shows(item); }))
        all.constLast()->add(item);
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
        DownloadItem *item = newItem({DownloadName::safe(suggested), QString()});
        item->fail(DownloadTexts::notSaved(error));
        show(item, request->page());
        return;
    }
    // The engine writes under the temporary name; the item renames it once complete.
    request->setDownloadDirectory(m_folder.path());
    request->setDownloadFileName(reservation.tempName);
    request->accept();
    DownloadItem *item = newItem(reservation);
    item->follow(request);
    show(item, request->page());
}
