#pragma once

#include <QWidget>

#include <memory>

class QComboBox;
class QGroupBox;
class QPushButton;
class BrowserProfile;
class RendererReaper;
class HistoryChanges;
class QStringListModel;
class TEdgeBrowser;

// The main window: an ID entry with Open and Back above the embedded browser.
// Its names (GroupBox1, twlist, Button1, twview, pris, the Form… and …Click handlers)
// read like a form designer's: they are the names the window was designed with.
class Tmain : public QWidget
{
    Q_OBJECT

public:
    // The profile is the program's browser profile, `renderers` the reaper of its
    // renderers, and `history` what the program's windows did to the ID history; every
    // main window shares them, and they must outlive it. Without `history` the window
    // keeps its own.
    explicit Tmain(BrowserProfile *profile, RendererReaper *renderers, HistoryChanges *history = nullptr,
                   QWidget *parent = nullptr);
    ~Tmain() override;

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
    // Saves the settings, telling the user if that failed; the window closes all the
    // same, so CanClose is left as it is.
    void FormCloseQuery(QObject *Sender, bool &CanClose);
    void FormClose(QObject *Sender);

    QString baseAddress() const { return pris; }
    // Puts the focus in the ID box with its text selected, so typing replaces it.
    void focusIdBox();
    // Takes the drop-down's entry at row, and every exact copy of it, out of the
    // history, here and in what the next save of any window writes.
    void removeFromHistory(int row);
    // Writes the bounds and the history to the settings file as a close does, without
    // asking or telling anything; false with the reason in *error on failure.
    bool saveSettings(QString *error);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls(BrowserProfile *profile, RendererReaper *renderers);
    QStringListModel *historyModel() const;

    QString pris;
    std::unique_ptr<HistoryChanges> m_ownHistory;
    HistoryChanges *m_history;
};
