#pragma once

#include <QWidget>

class QComboBox;
class QGroupBox;
class QPushButton;
class BrowserProfile;
class QStringListModel;
class TEdgeBrowser;

// The main window: an ID entry with Open and Back above the embedded browser.
class Tmain : public QWidget
{
    Q_OBJECT

public:
    enum class CloseAction { None, Hide, Free, Minimize };

    // The profile is the program's browser profile, shared by every main window; it
    // must outlive the window.
    explicit Tmain(BrowserProfile *profile, QWidget *parent = nullptr);

    QGroupBox *GroupBox1;
    QComboBox *twlist;
    QPushButton *Button1;
    QPushButton *Button2;
    TEdgeBrowser *twview;

    void FormCreate(QObject *Sender);
    void FormShow(QObject *Sender);
    void Button1Click(QObject *Sender);
    void twlistKeyPress(QObject *Sender, QChar &Key);
    void Button2Click(QObject *Sender);
    void FormCloseQuery(QObject *Sender, bool &CanClose);
    void FormClose(QObject *Sender, CloseAction &Action);

    QString baseAddress() const { return pris; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls(BrowserProfile *profile);
    QStringListModel *historyModel() const;

    QString pris;
    // False when the settings file could not be read at creation: the list then
    // lacks the stored history, which the save must keep.
    bool m_historyLoaded = true;
};
