/*
 * Keeps a row for each download added and takes rows away again through drop(), whichever way they
 * end. The list, in order of arrival, is the record of live rows: a row leaves it first and is
 * deleted later, from the event loop.
 */
#include "downloadbar.h"

#include "downloaditem.h"
#include "downloadrow.h"
#include "downloadtexts.h"

#include <QFrame>
#include <QVBoxLayout>

namespace {
// Finished rows beyond this many go, oldest first, so the bar stays slim.
constexpr int maxRows = 4;
} // namespace

DownloadBar::DownloadBar(QWidget *parent)
    : QWidget(parent)
{
    setAccessibleName(DownloadTexts::barName());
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
}

DownloadBar::~DownloadBar()
{
    // drop() takes the row off the list, so each pass shortens it and the loop ends.
    while (!m_list.isEmpty())
        drop(m_list.constFirst(), true);
}

bool DownloadBar::shows(const DownloadItem *item) const
{
    for (DownloadRow *row : m_list) {
        if (row->item() == item)
            return true;
    }
    return false;
}

void DownloadBar::add(DownloadItem *item)
{
    auto *row = new DownloadRow(item, this);
    m_list.append(row);
    m_rows->addWidget(row);
    connect(row, &DownloadRow::closeRequested, this, [this, row] { drop(row, true); });
    // The item is already being destroyed here, so false keeps drop() from calling into it.
    connect(item, &QObject::destroyed, row, [this, row] { drop(row, false); });
    qsizetype excess = m_list.size() - maxRows;
    // A copy, since drop() changes m_list during the loop. With four finished rows a fifth makes
    // the excess 1 and the oldest goes; running rows are passed over, so five running downloads
    // keep five rows.
    const QList<DownloadRow *> rows = m_list;
    for (DownloadRow *old : rows) {
        if (excess <= 0)
            break;
        if (old != row && old->item() && old->item()->outcome() != DownloadItem::Outcome::Running) {
            drop(old, true);
            --excess;
        }
    }
    show();
}

void DownloadBar::drop(DownloadRow *row, bool dismiss)
{
    // A row already off the list is ignored, so a second call, say from an item destroyed after
    // its dismissal, does nothing.
    if (!m_list.removeOne(row))
        return;
    m_rows->removeWidget(row);
    row->hide();
    if (dismiss && row->item())
        row->item()->dismiss();
    // The row may be the sender of what brought us here.
    row->deleteLater();
    if (m_list.isEmpty())
        hide();
}
