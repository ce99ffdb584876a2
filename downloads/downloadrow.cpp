/*
 * Shows one download as a row of widgets and keeps them in step with its item. The constructor
 * builds and connects them; after that each changed() runs update(), which rereads everything from
 * the item, as the signal carries no data. Cancel goes straight to the item, while the close
 * button only emits closeRequested() and leaves the rest to whoever listens. Once the item is
 * gone, update() and the open methods do nothing and the row keeps its last texts.
 */
#include "downloadrow.h"

#include "downloaditem.h"
#include "downloadtexts.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>

namespace {
constexpr int progressHeight = 6;
constexpr int progressWidth = 180;
// Both the label's maximum width and the width update() elides to; if they differed, the label
// could cut off the shortened name.
constexpr int nameWidth = 260;
} // namespace

DownloadRow::DownloadRow(DownloadItem *item, QWidget *parent)
    : QWidget(parent),
      m_item(item)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 2, 2, 2);

    m_name = new QLabel(this);
    m_name->setMaximumWidth(nameWidth);
    layout->addWidget(m_name);

    m_progress = new QProgressBar(this);
    m_progress->setTextVisible(false);
    m_progress->setFixedSize(progressWidth, progressHeight);
    m_progress->setAccessibleName(DownloadTexts::progressName());
    layout->addWidget(m_progress);

    m_status = new QLabel(this);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The stretch of 1 gives spare width to the status text, which keeps the buttons together at
    // the end.
    layout->addWidget(m_status, 1);

    m_cancel = new QPushButton(DownloadTexts::cancel(), this);
    m_cancel->setAccessibleName(DownloadTexts::cancel());
    m_open = new QPushButton(DownloadTexts::open(), this);
    m_open->setAccessibleName(DownloadTexts::open());
    m_showFolder = new QPushButton(DownloadTexts::showFolder(), this);
    m_showFolder->setAccessibleName(DownloadTexts::showFolder());
    m_close = new QToolButton(this);
    m_close->setText(QStringLiteral("×"));
    m_close->setToolTip(DownloadTexts::close());
    m_close->setAccessibleName(DownloadTexts::close());
    m_close->setAutoRaise(true);
    // The casts give the list one element type, which a range-for over a braced list needs. Its
    // order is the order in the row.
    for (QWidget *w : {static_cast<QWidget *>(m_cancel), static_cast<QWidget *>(m_open),
                       static_cast<QWidget *>(m_showFolder), static_cast<QWidget *>(m_close)})
        layout->addWidget(w);

    connect(m_cancel, &QPushButton::clicked, item, &DownloadItem::cancel);
    connect(m_open, &QPushButton::clicked, this, &DownloadRow::openFile);
    connect(m_showFolder, &QPushButton::clicked, this, &DownloadRow::openFolder);
    connect(m_close, &QToolButton::clicked, this, &DownloadRow::closeRequested);
    connect(item, &DownloadItem::changed, this, &DownloadRow::update);
    // The item may have failed before its row exists, and then no further changed() would come to
    // fill the row.
    update();
}

QString DownloadRow::statusText() const
{
    return m_status->text();
}

// Hides QWidget::update(): inside this class a plain update() refreshes the contents and is not a
// repaint request.
void DownloadRow::update()
{
    if (!m_item)
        return;
    const QString name = m_item->fileName();
    // Eliding in the middle keeps the start and the extension readable; the tooltip has the full
    // name, or the full path once there is one.
    m_name->setText(m_name->fontMetrics().elidedText(name, Qt::ElideMiddle, nameWidth));
    m_name->setToolTip(m_item->filePath().isEmpty() ? name : m_item->filePath());
    m_name->setAccessibleName(name);
    m_status->setText(m_item->statusText());
    m_status->setAccessibleName(m_item->statusText());

    const DownloadItem::Outcome outcome = m_item->outcome();
    const bool running = outcome == DownloadItem::Outcome::Running;
    if (running) {
        const qint64 total = m_item->totalBytes();
        if (total > 0) {
            // QProgressBar counts in int: use per mille.
            m_progress->setRange(0, 1000);
            // Multiplies before dividing, in 64 bits: 300 of 1200 bytes gives 250, where dividing
            // first would give 0.
            m_progress->setValue(int(m_item->receivedBytes() * 1000 / total));
        } else {
            // An empty range makes QProgressBar show a busy indicator instead of a share.
            m_progress->setRange(0, 0);
        }
    }
    m_progress->setVisible(running);
    m_cancel->setVisible(running);
    // Close and Cancel are never offered together, so a running download has to be cancelled
    // before its row can be closed from here. A failed or cancelled one keeps only its text and
    // Close.
    m_close->setVisible(!running);
    const bool done = outcome == DownloadItem::Outcome::Completed;
    m_open->setVisible(done);
    m_showFolder->setVisible(done);
}

void DownloadRow::openFile()
{
    // The path is empty until the download completes, which is also when update() shows this
    // button.
    if (m_item)
        QDesktopServices::openUrl(QUrl::fromLocalFile(m_item->filePath()));
}

void DownloadRow::openFolder()
{
    // Opens the folder that holds the file, without selecting the file in it.
    if (m_item)
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(m_item->filePath()).absolutePath()));
}
