#pragma once

#include <QWidget>

class DownloadRow;
class QVBoxLayout;

// The slim bar below the page that lists a window's downloads; hidden while it has
// nothing to show. Downloads (the profile's) hands it the rows.
class DownloadBar : public QWidget
{
    Q_OBJECT

public:
    explicit DownloadBar(QWidget *parent = nullptr);
    ~DownloadBar() override;

    QList<DownloadRow *> rows() const;
    void add(DownloadRow *row);
    // Removes every row at once, running or not.
    void clear();

private:
    void remove(DownloadRow *row);

    QVBoxLayout *m_rows;
};
