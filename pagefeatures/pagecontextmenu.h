#pragma once

#include <QKeySequence>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWebEngineContextMenuRequest>

class QWebEnginePage;
class QWebEngineView;

// The page's right-click menu, ours instead of the engine's (whose texts have no Japanese
// catalogue): the items a browser shows for what is under the pointer, in a browser's
// order, each with its key where it has one. What an item does is the engine's page
// action wherever the engine has one.
class PageContextMenu : public QObject
{
    Q_OBJECT

public:
    enum class Command {
        Separator,
        ExitFullScreen,
        Back,
        Forward,
        Reload,
        SavePage,
        Print,
        OpenLinkInNewWindow,
        SaveLink,
        CopyLinkAddress,
        OpenImageInNewWindow,
        SaveImage,
        CopyImage,
        CopyImageAddress,
        PlayPause,
        Mute,
        Loop,
        ShowControls,
        OpenMediaInNewWindow,
        SaveMedia,
        CopyMediaAddress,
        Undo,
        Redo,
        Cut,
        Copy,
        Paste,
        PasteAsPlainText,
        Delete,
        SelectAll,
        ViewSource,
        Inspect,
    };
    Q_ENUM(Command)

    // What is under the pointer, as far as the menu cares.
    struct Context {
        enum class Media { None, Image, Video, Audio };
        bool link = false;
        Media media = Media::None;
        bool editable = false;
        bool selection = false; // text is selected
        bool fullScreen = false;
        QWebEngineContextMenuRequest::EditFlags editFlags;
        QWebEngineContextMenuRequest::MediaFlags mediaFlags;
    };

    struct Item {
        Command command = Command::Separator;
        QString text;
        QKeySequence key;
        bool checkable = false;
        bool checked = false;
        // False when what is under the pointer rules the item out (nothing to undo, no
        // selection to cut); the engine's action may still disable it.
        bool possible = true;
        // The text with its key after a tab, as a menu shows it.
        QString menuText() const;
    };

    // The menu's items for a context, separators included (never two in a row, none at
    // either end). Needs neither widgets nor the engine.
    static QList<Item> items(const Context &context);
    static Context contextOf(const QWebEngineContextMenuRequest &request, bool fullScreen);

    // Takes over the view's context menu for its page.
    explicit PageContextMenu(QWebEngineView *view);

    // The open menu, if any.
    QMenu *menu() const { return m_menu; }

signals:
    // Items the page itself can't do; whoever holds the menu does them.
    void printRequested();
    // Comes right before the engine is told to inspect the element, so the tools'
    // window can be there to show it.
    void inspectRequested();
    void newWindowRequested(const QUrl &url);

private:
    void show(const QPoint &position);
    void run(Command command);
    QWebEnginePage *page() const;

    QWebEngineView *m_view;
    QPointer<QMenu> m_menu;
    // The address an item acts on, kept as it was when the menu opened.
    QUrl m_mediaUrl;
};
