#pragma once

#include <QPointer>
#include <QWidget>

class DownloadItem;
class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;

// One download in the download bar: its name, progress while it runs (with Cancel), and
// once it ends Open / Show in folder, or why it failed. It only shows its item; the
// item does the work.
class DownloadRow : public QWidget
{
    Q_OBJECT

public:
    explicit DownloadRow(DownloadItem *item, QWidget *parent = nullptr);

    // Null once the item is gone.
    DownloadItem *item() const { return m_item; }
    QString statusText() const;

signals:
    void closeRequested();

private:
    void update();
    void openFile();
    void openFolder();

    QPointer<DownloadItem> m_item;

    QLabel *m_name;
    QProgressBar *m_progress;
    QLabel *m_status;
    QPushButton *m_cancel;
    QPushButton *m_open;
    QPushButton *m_showFolder;
    QToolButton *m_close;
};
