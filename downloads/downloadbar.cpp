#include "downloadbar.h"

#include "downloadrow.h"

#include <QFrame>
#include <QVBoxLayout>

namespace {
// Finished rows beyond this many go, oldest first, so the bar stays slim.
constexpr int maxRows = 4;
} // namespace

DownloadBar::DownloadBar(QWidget *parent)
    : QWidget(parent)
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
}

DownloadBar::~DownloadBar()
{
    clear();
}

void DownloadBar::clear()
{
    qDeleteAll(rows());
    hide();
}

QList<DownloadRow *> DownloadBar::rows() const
{
    return findChildren<DownloadRow *>(QString(), Qt::FindDirectChildrenOnly);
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
