#pragma once

#include <QList>
#include <QWidget>

class DownloadItem;
class DownloadRow;
class QVBoxLayout;

// The slim bar below the page that lists a window's downloads; hidden while it has
// nothing to show. It owns its rows, and drops one when the user closes it, when it is
// one finished row too many, when its download is gone, or with the bar itself.
class DownloadBar : public QWidget
{
    Q_OBJECT

public:
    explicit DownloadBar(QWidget *parent = nullptr);
    // The user is done with the downloads still shown: running ones stop.
    ~DownloadBar() override;

    QList<DownloadRow *> rows() const { return m_list; }
    // Shows the download in a new row.
    void add(DownloadItem *item);
    bool shows(const DownloadItem *item) const;

private:
    // dismiss: whether the user is done with the row's download (not when it is gone).
    void drop(DownloadRow *row, bool dismiss);

    QVBoxLayout *m_rows;
    QList<DownloadRow *> m_list;
};
