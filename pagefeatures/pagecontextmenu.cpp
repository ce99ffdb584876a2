#include "pagecontextmenu.h"

#include "pagetexts.h"

#include <QAction>
#include <QMenu>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

namespace {
using Command = PageContextMenu::Command;
using Context = PageContextMenu::Context;
using Item = PageContextMenu::Item;
using Media = PageContextMenu::Context::Media;
using R = QWebEngineContextMenuRequest;
namespace Menu = PageTexts::Menu;

// The engine's action behind an item; NoWebAction for those the engine has none for.
QWebEnginePage::WebAction webAction(Command command)
{
    switch (command) {
    case Command::ExitFullScreen:
        return QWebEnginePage::ExitFullScreen;
    case Command::Back:
        return QWebEnginePage::Back;
    case Command::Forward:
        return QWebEnginePage::Forward;
    case Command::Reload:
        return QWebEnginePage::Reload;
    case Command::SavePage:
        return QWebEnginePage::SavePage;
    case Command::OpenLinkInNewWindow:
        return QWebEnginePage::OpenLinkInNewWindow;
    case Command::SaveLink:
        return QWebEnginePage::DownloadLinkToDisk;
    case Command::CopyLinkAddress:
        return QWebEnginePage::CopyLinkToClipboard;
    case Command::SaveImage:
        return QWebEnginePage::DownloadImageToDisk;
    case Command::CopyImage:
        return QWebEnginePage::CopyImageToClipboard;
    case Command::CopyImageAddress:
        return QWebEnginePage::CopyImageUrlToClipboard;
    case Command::PlayPause:
        return QWebEnginePage::ToggleMediaPlayPause;
    case Command::Mute:
        return QWebEnginePage::ToggleMediaMute;
    case Command::Loop:
        return QWebEnginePage::ToggleMediaLoop;
    case Command::ShowControls:
        return QWebEnginePage::ToggleMediaControls;
    case Command::SaveMedia:
        return QWebEnginePage::DownloadMediaToDisk;
    case Command::CopyMediaAddress:
        return QWebEnginePage::CopyMediaUrlToClipboard;
    case Command::Undo:
        return QWebEnginePage::Undo;
    case Command::Redo:
        return QWebEnginePage::Redo;
    case Command::Cut:
        return QWebEnginePage::Cut;
    case Command::Copy:
        return QWebEnginePage::Copy;
    case Command::Paste:
        return QWebEnginePage::Paste;
    case Command::PasteAsPlainText:
        return QWebEnginePage::PasteAndMatchStyle;
    case Command::SelectAll:
        return QWebEnginePage::SelectAll;
    case Command::ViewSource:
        return QWebEnginePage::ViewSource;
    case Command::Inspect:
        return QWebEnginePage::InspectElement;
    case Command::Separator:
    case Command::Print:
    case Command::OpenImageInNewWindow:
    case Command::OpenMediaInNewWindow:
    case Command::Delete:
        break;
    }
    return QWebEnginePage::NoWebAction;
}

class Builder
{
public:
    QList<Item> items;

    Item &add(Command command, const QString &text, const QKeySequence &key = {}, bool possible = true)
    {
        Item item;
        item.command = command;
        item.text = text;
        item.key = key;
        item.possible = possible;
        items.append(item);
        return items.last();
    }

    void separate()
    {
        if (!items.isEmpty() && items.constLast().command != Command::Separator)
            items.append(Item());
    }

    void finish()
    {
        while (!items.isEmpty() && items.constLast().command == Command::Separator)
            items.removeLast();
    }
};

void addPageItems(Builder &menu)
{
    menu.add(Command::Back, Menu::back(), QKeySequence(Qt::ALT | Qt::Key_Left));
    menu.add(Command::Forward, Menu::forward(), QKeySequence(Qt::ALT | Qt::Key_Right));
    menu.add(Command::Reload, Menu::reload(), QKeySequence(Qt::CTRL | Qt::Key_R));
    menu.separate();
    menu.add(Command::SavePage, Menu::savePage(), QKeySequence(Qt::CTRL | Qt::Key_S));
    menu.add(Command::Print, Menu::print(), QKeySequence(Qt::CTRL | Qt::Key_P));
}

void addLinkItems(Builder &menu)
{
    menu.add(Command::OpenLinkInNewWindow, Menu::openLinkInNewWindow());
    menu.separate();
    menu.add(Command::SaveLink, Menu::saveLink());
    menu.add(Command::CopyLinkAddress, Menu::copyLinkAddress());
}

void addImageItems(Builder &menu)
{
    menu.add(Command::OpenImageInNewWindow, Menu::openImageInNewWindow());
    menu.add(Command::SaveImage, Menu::saveImage());
    menu.add(Command::CopyImage, Menu::copyImage());
    menu.add(Command::CopyImageAddress, Menu::copyImageAddress());
}

void addMediaItems(Builder &menu, const Context &context)
{
    const R::MediaFlags flags = context.mediaFlags;
    const bool video = context.media == Media::Video;
    const bool broken = flags.testFlag(R::MediaInError);
    menu.add(Command::PlayPause, flags.testFlag(R::MediaPaused) ? Menu::play() : Menu::pause(), {}, !broken);
    menu.add(Command::Mute, flags.testFlag(R::MediaMuted) ? Menu::unmute() : Menu::mute(), {},
             !broken && flags.testFlag(R::MediaHasAudio));
    Item &loop = menu.add(Command::Loop, Menu::loop(), {}, !broken);
    loop.checkable = true;
    loop.checked = flags.testFlag(R::MediaLoop);
    // Sound alone has no player controls to show or hide.
    if (flags.testFlag(R::MediaCanToggleControls)) {
        Item &controls = menu.add(Command::ShowControls, Menu::showControls(), {}, !broken);
        controls.checkable = true;
        controls.checked = flags.testFlag(R::MediaControls);
    }
    menu.separate();
    menu.add(Command::OpenMediaInNewWindow, Menu::openMediaInNewWindow(video));
    menu.add(Command::SaveMedia, Menu::saveMedia(video), {}, flags.testFlag(R::MediaCanSave));
    menu.add(Command::CopyMediaAddress, Menu::copyMediaAddress(video));
}

void addEditItems(Builder &menu, const Context &context)
{
    const R::EditFlags flags = context.editFlags;
    menu.add(Command::Undo, Menu::undo(), QKeySequence(QKeySequence::Undo), flags.testFlag(R::CanUndo));
    menu.add(Command::Redo, Menu::redo(), QKeySequence(QKeySequence::Redo), flags.testFlag(R::CanRedo));
    menu.separate();
    menu.add(Command::Cut, Menu::cut(), QKeySequence(QKeySequence::Cut), flags.testFlag(R::CanCut));
    menu.add(Command::Copy, Menu::copy(), QKeySequence(QKeySequence::Copy), flags.testFlag(R::CanCopy));
    menu.add(Command::Paste, Menu::paste(), QKeySequence(QKeySequence::Paste), flags.testFlag(R::CanPaste));
    // Only formatted text has a format to leave behind.
    if (flags.testFlag(R::CanEditRichly)) {
        menu.add(Command::PasteAsPlainText, Menu::pasteAsPlainText(),
                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V), flags.testFlag(R::CanPaste));
    }
    menu.add(Command::Delete, Menu::deleteSelection(), {}, flags.testFlag(R::CanDelete));
    menu.separate();
    menu.add(Command::SelectAll, Menu::selectAll(), QKeySequence(QKeySequence::SelectAll),
             flags.testFlag(R::CanSelectAll));
}
} // namespace

QString PageContextMenu::Item::menuText() const
{
    if (key.isEmpty())
        return text;
    return text + QLatin1Char('\t') + key.toString(QKeySequence::NativeText);
}

QList<PageContextMenu::Item> PageContextMenu::items(const Context &context)
{
    Builder menu;
    if (context.fullScreen) {
        menu.add(Command::ExitFullScreen, Menu::exitFullScreen(), QKeySequence(Qt::Key_Escape));
        menu.separate();
    }

    // As browsers do: what is under the pointer decides; the page's own items only come
    // when there is nothing more particular.
    const bool media = context.media != Media::None;
    if (context.editable) {
        addEditItems(menu, context);
    } else if (!context.link && !media) {
        if (context.selection)
            menu.add(Command::Copy, Menu::copy(), QKeySequence(QKeySequence::Copy));
        else
            addPageItems(menu);
    }
    if (context.link && !context.editable) {
        menu.separate();
        addLinkItems(menu);
        if (context.selection) {
            menu.separate();
            menu.add(Command::Copy, Menu::copy(), QKeySequence(QKeySequence::Copy));
        }
    }
    if (context.media == Media::Image) {
        menu.separate();
        addImageItems(menu);
    } else if (media) {
        menu.separate();
        addMediaItems(menu, context);
    }

    menu.separate();
    if (!context.link && !media && !context.editable && !context.selection)
        menu.add(Command::ViewSource, Menu::viewSource(), QKeySequence(Qt::CTRL | Qt::Key_U));
    menu.add(Command::Inspect, Menu::inspect(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I));
    menu.finish();
    return menu.items;
}

PageContextMenu::Context PageContextMenu::contextOf(const QWebEngineContextMenuRequest &request,
                                                    bool fullScreen)
{
    Context context;
    context.link = !request.linkUrl().isEmpty();
    if (request.mediaUrl().isValid()) {
        switch (request.mediaType()) {
        case R::MediaTypeImage:
            context.media = Media::Image;
            break;
        case R::MediaTypeVideo:
            context.media = Media::Video;
            break;
        case R::MediaTypeAudio:
            context.media = Media::Audio;
            break;
        default:
            break;
        }
    }
    context.editable = request.isContentEditable();
    context.selection = !request.selectedText().isEmpty();
    context.fullScreen = fullScreen;
    context.editFlags = request.editFlags();
    context.mediaFlags = request.mediaFlags();
    return context;
}

PageContextMenu::PageContextMenu(QWebEngineView *view)
    : QObject(view),
      m_view(view)
{
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_view, &QWidget::customContextMenuRequested, this, &PageContextMenu::show);
}

QWebEnginePage *PageContextMenu::page() const
{
    return m_view->page();
}

void PageContextMenu::show(const QPoint &position)
{
    QWebEngineContextMenuRequest *request = m_view->lastContextMenuRequest();
    if (!request || !page())
        return;
    const Context context = contextOf(*request, m_view->window()->isFullScreen());
    m_mediaUrl = request->mediaUrl();

    delete m_menu;
    m_menu = new QMenu(m_view);
    m_menu->setObjectName(QStringLiteral("pageContextMenu"));
    m_menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const Item &item : items(context)) {
        if (item.command == Command::Separator) {
            m_menu->addSeparator();
            continue;
        }
        // The key goes after a tab, where a menu shows keys, rather than as the action's
        // shortcut: the window's own shortcuts do the work, and a second binding here
        // would only fight them while the menu is open.
        QAction *action = m_menu->addAction(item.menuText());
        action->setData(QVariant::fromValue(item.command));
        action->setCheckable(item.checkable);
        action->setChecked(item.checked);
        bool enabled = item.possible;
        const QWebEnginePage::WebAction web = webAction(item.command);
        if (web != QWebEnginePage::NoWebAction)
            enabled = enabled && page()->action(web)->isEnabled();
        action->setEnabled(enabled);
        const Command command = item.command;
        connect(action, &QAction::triggered, this, [this, command] { run(command); });
    }
    m_menu->popup(m_view->mapToGlobal(position));
}

void PageContextMenu::run(Command command)
{
    switch (command) {
    case Command::Print:
        emit printRequested();
        return;
    case Command::Inspect:
        emit inspectRequested();
        break;
    case Command::OpenImageInNewWindow:
    case Command::OpenMediaInNewWindow:
        if (m_mediaUrl.isValid())
            emit newWindowRequested(m_mediaUrl);
        return;
    case Command::Delete:
        // The engine has no action for it; the editing command does what the key does.
        page()->runJavaScript(QStringLiteral("document.execCommand('delete')"),
                              QWebEngineScript::ApplicationWorld);
        return;
    default:
        break;
    }
    const QWebEnginePage::WebAction web = webAction(command);
    if (web != QWebEnginePage::NoWebAction)
        page()->triggerAction(web);
}
