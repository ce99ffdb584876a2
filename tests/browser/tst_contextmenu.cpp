// The page's context menu: which items it lists for what is under the pointer, in
// Japanese whatever the system language, and that each kind of item does its work with
// the real engine against the fake Twitch.
#include "browserhostwindow.h"
#include "browserpage.h"
#include "browserpane.h"
#include "browsershortcuts.h"
#include "devtoolswindow.h"
#include "downloadbar.h"
#include "downloaditem.h"
#include "downloadrow.h"
#include "enginetestmain.h"
#include "pagecontextmenu.h"
#include "pageprinter.h"
#include "pagescript.h"
#include "pagewindow.h"
#include "pagewindows.h"
#include "screenshot.h"
#include "tedgebrowser.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPrintDialog>
#include <QStandardPaths>
#include <QWebEngineView>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
using Context = PageContextMenu::Context;
using Media = PageContextMenu::Context::Media;
using R = QWebEngineContextMenuRequest;

// Pages are loaded as this plus a path, while the fake site is asked about requests by the path
// alone, so the two are kept apart.
const QString site = QStringLiteral("https://www.twitch.tv");
const QString fixturePath = QStringLiteral("/_fixtures/contextmenu.html");
// Where the fixture puts its things, in page pixels.
const QPoint onPage(500, 420);
// The points go unchanged to mouse clicks on the view, so they hold only while the page is
// unscrolled and at zoom 1. Moving anything in the fixture means changing them too.
const QPoint onLink(60, 25);
const QPoint onImage(60, 80);
const QPoint onVideo(120, 190);
const QPoint onText(60, 275);
const QPoint onField(60, 312);
const QPoint onAudio(150, 407);

// Written as a menu action holds it: the label, a tab, then the key. It closes every expected menu
// in both tables.
const QString inspect = QStringLiteral("検証\tCtrl+Shift+I");
// Items both tables expect: the pure one and the one the real engine gives.
const QStringList linkMenu {
    QStringLiteral("新しいウィンドウで開く"),
    QStringLiteral("-"),
    QStringLiteral("名前を付けてリンク先を保存…"),
    QStringLiteral("リンクのアドレスをコピー"),
};
// Like linkMenu, this stops before the closing separator and inspect, so the rows can join the
// blocks: for an image in a link, linkMenu, "-", imageMenu, "-", inspect. fieldMenu is complete as
// it stands.
const QStringList imageMenu {
    QStringLiteral("新しいウィンドウで画像を開く"),
    QStringLiteral("名前を付けて画像を保存…"),
    QStringLiteral("画像をコピー"),
    QStringLiteral("画像のアドレスをコピー"),
};
// A plain field with nothing typed yet: only pasting and selecting can do anything.
const QStringList fieldMenu {
    QStringLiteral("元に戻す\tCtrl+Z (off)"),
    QStringLiteral("やり直し\tCtrl+Shift+Z (off)"),
    QStringLiteral("-"),
    QStringLiteral("切り取り\tCtrl+X (off)"),
    QStringLiteral("コピー\tCtrl+C (off)"),
    QStringLiteral("貼り付け\tCtrl+V"),
    QStringLiteral("削除 (off)"),
    QStringLiteral("-"),
    QStringLiteral("すべて選択\tCtrl+A"),
    QStringLiteral("-"),
    inspect,
};

// An item as the tests read it: "[x] " for a checked and "[ ] " for an unchecked
// checkable one, the text with its key after a tab, " (off)" when it can't be chosen;
// a separator is "-".
QString describe(const QString &text, bool separator, bool checkable, bool checked, bool enabled)
{
    // A separator's text and states mean nothing, so they are dropped before they could show up in
    // a comparison.
    if (separator)
        return QStringLiteral("-");
    // The checked state counts only for a checkable item. An unchecked, enabled "ループ再生" becomes "[
    // ] ループ再生"; the same item checked becomes "[x] ループ再生".
    QString shown = checkable ? (checked ? QStringLiteral("[x] ") : QStringLiteral("[ ] ")) : QString();
    shown += text;
    // The mark goes after the key, not after the label: a copy item that can't be chosen reads
    // "コピー\tCtrl+C (off)".
    if (!enabled)
        shown += QStringLiteral(" (off)");
    return shown;
}

// Reads the items as the table computes them. It ends in the same line format as the overload for
// a real menu, which is what lets both tests share their expected lists.
QStringList describe(const QList<PageContextMenu::Item> &items)
{
    QStringList lines;
    for (const PageContextMenu::Item &item : items) {
        lines << describe(item.menuText(), item.command == PageContextMenu::Command::Separator,
                          item.checkable, item.checked, item.possible);
    }
    return lines;
}

// Reads the menu as the user gets it. Going through the same formatter as the computed items, a
// difference in text, order or state between table and menu shows as a differing line.
QStringList describe(const QMenu *menu)
{
    QStringList lines;
    for (const QAction *action : menu->actions()) {
        lines << describe(action->text(), action->isSeparator(), action->isCheckable(), action->isChecked(),
                          action->isEnabled());
    }
    return lines;
}

// Hidden files are listed too, so a leftover dot file would fail a comparison of the whole folder.
// Sorting by name makes the order fixed: "context menu (1).mhtml" comes before "context
// menu.mhtml", because a space sorts before a dot.
QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// A file that can't be opened gives the same empty array as an empty file. Callers compare the
// content with something that isn't empty, so either case fails their check.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces whatever the file held, and reports success only if the whole of data was taken. The
// file is closed on return, before the browser is asked to save next to it.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}
} // namespace

// Lets a Context be a column of a test table: addColumn and QFETCH work only with types the
// meta-object system knows. It has to stand at global scope, outside the unnamed namespace above.
Q_DECLARE_METATYPE(PageContextMenu::Context)

class TestContextMenu : public QObject
{
    Q_OBJECT

public:
    // The fake site belongs to the caller and is shared by all the tests here; it must outlive
    // this object.
    explicit TestContextMenu(FakeTwitch *site)
        : m_site(site)
    { }

private slots:
    void initTestCase();
    // Qt Test runs init and cleanup around every row of a table, not just around every function:
    // the seven rows of menuOnThePage get seven emptied folders and seven windows.
    void init();
    void cleanup();

    void itemsForContext_data();
    void itemsForContext();
    void menuOnThePage_data();
    void menuOnThePage();

    void pageItems();
    void savePageGoesThroughTheBar();
    void linkItems();
    void imageItems();
    void videoItems();
    void textAndFieldItems();
    void inspectOpensDevTools();

private:
    void openFixture();
    // The helpers with a result can't use QVERIFY, which returns without a value, so they report a
    // timeout as null and the caller has to check it.
    QMenu *openMenu(const QPoint &at);
    void choose(QMenu *menu, const QString &text);
    void chooseAt(const QPoint &at, const QString &text);
    DownloadRow *waitForRow(int before);
    PageWindow *waitForWindow(int before);
    // These shortcuts go through m_window, so they may be used only after openFixture has made it.
    BrowserPane *pane() const { return m_window->browser->pane(); }
    QWebEnginePage *page() const { return pane()->page(); }
    QList<PageWindow *> windows() const { return m_window->browser->pageWindows(); }

    FakeTwitch *m_site;
    // Made by openFixture when a test first needs it and destroyed by cleanup, so no test sees
    // another's history, rows or page windows.
    std::unique_ptr<BrowserHostWindow> m_window;
    // The download folder, found once in initTestCase. init empties it before each test, and the
    // file names the tests expect depend on that.
    QString m_folder;
};

// Finds the download folder and refuses to go on if it lies outside HOME. The check has to come
// here: init deletes that folder with all its contents, and Qt Test runs no test once initTestCase
// has failed.
void TestContextMenu::initTestCase()
{
    // The same menu under any system language: the log shows which one this run had.
    qInfo("system locale %s", qPrintable(QLocale::system().name()));
    m_folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // The engine test main points HOME at a private folder: nothing real is touched.
    QVERIFY2(m_folder.startsWith(QString::fromLocal8Bit(qgetenv("HOME"))), qPrintable(m_folder));
}

void TestContextMenu::init()
{
    // Removes the folder itself as well, hence the mkpath after it. With nothing left over, a
    // number such as the one in "ok (1).html" can come only from a file the test itself has put
    // there.
    QDir(m_folder).removeRecursively();
    QDir().mkpath(m_folder);
}

void TestContextMenu::cleanup()
{
    // There may be no window: the rows of itemsForContext never open one.
    if (m_window)
        m_window->close();
    // Dropping the window after closing it makes the next openFixture build a new one with no
    // history, which the "page" row relies on when it expects both back and forward to be off.
    m_window.reset();
}

// Brings the window to a known state: made if need be, active, its browser ready and the fixture
// fully loaded. Every test that uses the engine calls this first.
void TestContextMenu::openFixture()
{
    // Request counts have to start from none here: pageItems expects exactly 2 for the fixture,
    // one for this load and one for its reload.
    m_site->clear();
    if (!m_window) {
        m_window = std::make_unique<BrowserHostWindow>(engineTestProfile(), engineTestReaper());
        // A fixed size keeps the page laid out the same way each time, with room for the farthest
        // point the tests click, 500 across and 420 down.
        m_window->resize(900, 640);
        m_window->show();
        QVERIFY(EventWait::windowActive(m_window.get()));
        // Creating the view only starts the work. The state has to reach Ready before Navigate is
        // called.
        m_window->browser->CreateWebView();
        ZTRY_VERIFY_WITH_TIMEOUT(m_window->browser->state() == TEdgeBrowser::State::Ready, 20000);
    }
    m_window->browser->Navigate(site + fixturePath);
    // Ready once the picture, the clip's first frame and the tone's length are in.
    const QString ready =
        QStringLiteral("(() => { const $ = id => document.getElementById(id) || {};"
                       " return [document.readyState, document.title, $('image').complete,"
                       " $('clip').readyState >= 2, $('tone').readyState >= 1].join(); })()");
    // The script is polled from the moment of navigating, so it may still run in the page before.
    // There the missing elements become empty objects and the result merely differs: a blank page
    // would give "complete,,,false,false" instead of a script error. The title tells the fixture
    // from another finished page.
    ZTRY_COMPARE_WITH_TIMEOUT(evaluate(page(), ready).toString(),
                              QStringLiteral("complete,context menu,true,true,true"), 20000);
}

// Right-clicks the page at a point and returns the menu once it is visible, or null if none came.
// The pointer is good only while that menu is open: after choosing an item, ask for a new one.
QMenu *TestContextMenu::openMenu(const QPoint &at)
{
    // A menu still open must be gone before the click. Otherwise the check for a visible menu
    // would be met at once by the old one, with the items of another place or an earlier state.
    if (QMenu *old = pane()->contextMenu()->menu()) {
        old->close();
        if (!EventWait::until([this] { return !pane()->contextMenu()->menu(); }))
            return nullptr;
    }
    const auto shown = [this] {
        QMenu *menu = pane()->contextMenu()->menu();
        return menu && menu->isVisible();
    };
    // A page that has only just come in may not take input yet: click again, as a user would.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // The click goes to the view's focus proxy because that is the widget through which the
        // web engine takes its input.
        QTest::mouseClick(pane()->view()->focusProxy(), Qt::RightButton, {}, at);
        // Each try waits up to 5 seconds, so a menu that never comes costs about 15 before null is
        // returned.
        if (EventWait::until(shown, 5000))
            return pane()->contextMenu()->menu();
    }
    return nullptr;
}

// Picks the item whose text (before any key) is text with the keyboard, as a user can:
// a click at the item's place depends on where the window manager has put the menu by
// then, which newer Qt learns later than the menu is shown.
void TestContextMenu::choose(QMenu *menu, const QString &text)
{
    QVERIFY(menu);
    // The key below is sent to the menu itself, so its window has to be on screen first.
    QVERIFY(EventWait::windowExposed(menu));
    for (QAction *action : menu->actions()) {
        // The part before the tab has to match in full: "コピー\tCtrl+C" is found as "コピー", and "再生"
        // does not pick "ループ再生". Text without a tab is compared whole.
        if (action->text().section(QLatin1Char('\t'), 0, 0) == text) {
            // Return does nothing on a disabled action. Failing here names the item, instead of
            // leaving a later wait to time out.
            QVERIFY2(action->isEnabled(), qPrintable(text));
            // Makes the action the current one, so that Return triggers it wherever it stands in
            // the menu.
            menu->setActiveAction(action);
            QTest::keyClick(menu, Qt::Key_Return);
            ZTRY_VERIFY(!menu->isVisible());
            return;
        }
    }
    // The message lists the whole menu in the form the tables use, which shows whether the label
    // has changed or the click hit something else.
    QFAIL(
        qPrintable(QStringLiteral("no item %1 in %2").arg(text, describe(menu).join(QLatin1String(" | ")))));
}

// Opens the menu at a point and picks one item. It returns when the menu has closed, not when the
// item has done its work: what the item does reaches the page, clipboard or windows later, so
// callers poll for it.
void TestContextMenu::chooseAt(const QPoint &at, const QString &text)
{
    QMenu *menu = openMenu(at);
    QVERIFY2(menu, qPrintable(text));
    choose(menu, text);
}

// Waits until the download bar has more than the given number of rows and returns the last one: 0
// for the first download in a new window, 1 for the second. The download may still be running
// then, so callers wait for its outcome before reading the file.
DownloadRow *TestContextMenu::waitForRow(int before)
{
    DownloadBar *bar = m_window->browser->downloads();
    if (!EventWait::until([&] { return bar->rows().size() > before; }, 20000))
        return nullptr;
    return bar->rows().constLast();
}

// Works like waitForRow, for the windows the browser opens. The count has to be taken before the
// action that opens one; taken after it, the new window could already be included and the wait
// would run out.
PageWindow *TestContextMenu::waitForWindow(int before)
{
    if (!EventWait::until([&] { return windows().size() > before; }, 20000))
        return nullptr;
    return windows().constLast();
}

void TestContextMenu::itemsForContext_data()
{
    QTest::addColumn<Context>("context");
    QTest::addColumn<QStringList>("expected");

    const QStringList pageItems {
        QStringLiteral("戻る\tAlt+Left"),
        QStringLiteral("進む\tAlt+Right"),
        QStringLiteral("再読み込み\tCtrl+R"),
        QStringLiteral("-"),
        QStringLiteral("名前を付けて保存…\tCtrl+S"),
        QStringLiteral("印刷…\tCtrl+P"),
        QStringLiteral("-"),
        QStringLiteral("ページのソースを表示\tCtrl+U"),
        inspect,
    };

    // A default Context has back and forward possible, so nothing is off here. The row of the same
    // name in menuOnThePage expects both off, as its window has been nowhere else.
    QTest::newRow("page") << Context() << pageItems;

    Context fullScreen;
    fullScreen.fullScreen = true;
    // Full screen adds its way out and a separator on top; the rest of the page's menu stays the
    // same.
    QTest::newRow("page in fullscreen")
        << fullScreen
        << QStringList {QStringLiteral("全画面表示を終了\tEsc"), QStringLiteral("-")} + pageItems;

    Context link;
    link.link = true;
    QTest::newRow("link") << link << linkMenu + QStringList {QStringLiteral("-"), inspect};

    // Starts from the link row's context and adds only the selection, so the copy block between
    // the link items and inspect is the one difference.
    Context linkedText = link;
    linkedText.selection = true;
    QTest::newRow("selected link text") << linkedText
                                        << linkMenu +
            QStringList {QStringLiteral("-"), QStringLiteral("コピー\tCtrl+C"), QStringLiteral("-"), inspect};

    Context image;
    image.media = Media::Image;
    QTest::newRow("image") << image << imageMenu + QStringList {QStringLiteral("-"), inspect};

    // Both blocks appear, the link's before the image's.
    Context linkedImage = image;
    linkedImage.link = true;
    QTest::newRow("image in a link") << linkedImage
                                     << linkMenu + QStringList {QStringLiteral("-")} + imageMenu +
            QStringList {QStringLiteral("-"), inspect};

    Context video;
    video.media = Media::Video;
    // The first flag is wrapped so that the | operators build a flag set. Each flag shows in the
    // list: paused gives "再生", having audio leaves mute enabled, CanSave leaves saving enabled and
    // CanToggleControls goes with the controls entry. With no loop flag that item is unchecked.
    video.mediaFlags =
        R::MediaFlags(R::MediaPaused) | R::MediaHasAudio | R::MediaCanSave | R::MediaCanToggleControls;
    QTest::newRow("paused video") << video
                                  << QStringList {
                                         QStringLiteral("再生"),
                                         QStringLiteral("ミュート"),
                                         QStringLiteral("[ ] ループ再生"),
                                         QStringLiteral("[ ] コントロールを表示"),
                                         QStringLiteral("-"),
                                         QStringLiteral("新しいウィンドウで動画を開く"),
                                         QStringLiteral("名前を付けて動画を保存…"),
                                         QStringLiteral("動画のアドレスをコピー"),
                                         QStringLiteral("-"),
                                         inspect,
                                     };

    Context audio;
    audio.media = Media::Audio;
    // The opposite states: not paused gives "一時停止", muted gives "ミュート解除", and the loop item is
    // checked. Without MediaCanSave the save item stays in the list but is off. MediaControls by
    // itself brings no entry for the controls.
    audio.mediaFlags = R::MediaFlags(R::MediaMuted) | R::MediaLoop | R::MediaControls | R::MediaHasAudio;
    QTest::newRow("playing audio, muted, looping") << audio
                                                   << QStringList {
                                                          QStringLiteral("一時停止"),
                                                          QStringLiteral("ミュート解除"),
                                                          QStringLiteral("[x] ループ再生"),

                                                          QStringLiteral("-"),
                                                          QStringLiteral("新しいウィンドウで音声を開く"),
                                                          QStringLiteral("名前を付けて音声を保存… (off)"),
                                                          QStringLiteral("音声のアドレスをコピー"),
                                                          QStringLiteral("-"),
                                                          inspect,
                                                      };

    // A selection alone replaces the page's items with copying; back, reload, save and print are
    // not offered.
    Context text;
    text.selection = true;
    QTest::newRow("selected text") << text
                                   << QStringList {QStringLiteral("コピー\tCtrl+C"), QStringLiteral("-"),
                                                   inspect};

    Context field;
    field.editable = true;
    // The flags decide what is enabled, not what is listed: undo, redo, cut, copy and delete still
    // appear, marked off. Pasting without formatting is missing altogether, since CanEditRichly is
    // not set.
    field.editFlags = R::EditFlags(R::CanPaste) | R::CanSelectAll;
    QTest::newRow("editable field") << field << fieldMenu;

    Context rich;
    rich.editable = true;
    rich.selection = true;
    // CanRedo is the one left out, so redo alone is off. CanEditRichly adds pasting without
    // formatting. Although there is a selection as well, copy appears only once, among the editing
    // items.
    rich.editFlags = R::EditFlags(R::CanUndo) | R::CanCut | R::CanCopy | R::CanPaste | R::CanDelete |
        R::CanSelectAll | R::CanEditRichly;
    QTest::newRow("formatted text being edited") << rich
                                                 << QStringList {
                                                        QStringLiteral("元に戻す\tCtrl+Z"),
                                                        QStringLiteral("やり直し\tCtrl+Shift+Z (off)"),
                                                        QStringLiteral("-"),
                                                        QStringLiteral("切り取り\tCtrl+X"),
                                                        QStringLiteral("コピー\tCtrl+C"),
                                                        QStringLiteral("貼り付け\tCtrl+V"),
                                                        QStringLiteral("書式なしで貼り付け\tCtrl+Shift+V"),
                                                        QStringLiteral("削除"),
                                                        QStringLiteral("-"),
                                                        QStringLiteral("すべて選択\tCtrl+A"),
                                                        QStringLiteral("-"),
                                                        inspect,
                                                    };
}

// The table itself, without the engine.
void TestContextMenu::itemsForContext()
{
    QFETCH(Context, context);
    QFETCH(QStringList, expected);
    // Whole lists are compared, so an extra item or a changed order fails as surely as a wrong
    // label.
    QCOMPARE(describe(PageContextMenu::items(context)), expected);
}

void TestContextMenu::menuOnThePage_data()
{
    QTest::addColumn<QPoint>("at");
    // Empty for most rows. It runs after the fixture is ready and before the click, for states
    // that a click alone can't bring about.
    QTest::addColumn<QString>("setup"); // a script run first
    QTest::addColumn<QStringList>("expected");

    // The only load in this new window is the fixture's, so there is nothing to go back or forward
    // to.
    QTest::newRow("page") << onPage << QString()
                          << QStringList {
                                 QStringLiteral("戻る\tAlt+Left (off)"),
                                 QStringLiteral("進む\tAlt+Right (off)"),
                                 QStringLiteral("再読み込み\tCtrl+R"),
                                 QStringLiteral("-"),
                                 QStringLiteral("名前を付けて保存…\tCtrl+S"),
                                 QStringLiteral("印刷…\tCtrl+P"),
                                 QStringLiteral("-"),
                                 QStringLiteral("ページのソースを表示\tCtrl+U"),
                                 inspect,
                             };
    QTest::newRow("link") << onLink << QString() << linkMenu + QStringList {QStringLiteral("-"), inspect};
    QTest::newRow("image") << onImage << QString() << imageMenu + QStringList {QStringLiteral("-"), inspect};
    QTest::newRow("video") << onVideo << QString()
                           << QStringList {
                                  QStringLiteral("再生"),
                                  // The clip has no sound to unmute.
                                  QStringLiteral("ミュート解除 (off)"),
                                  QStringLiteral("[ ] ループ再生"),
                                  QStringLiteral("[ ] コントロールを表示"),
                                  QStringLiteral("-"),
                                  QStringLiteral("新しいウィンドウで動画を開く"),
                                  QStringLiteral("名前を付けて動画を保存…"),
                                  QStringLiteral("動画のアドレスをコピー"),
                                  QStringLiteral("-"),
                                  inspect,
                              };
    QTest::newRow("audio") << onAudio << QString()
                           << QStringList {
                                  QStringLiteral("再生"),
                                  QStringLiteral("ミュート"),
                                  QStringLiteral("[ ] ループ再生"),
                                  QStringLiteral("-"),
                                  QStringLiteral("新しいウィンドウで音声を開く"),
                                  QStringLiteral("名前を付けて音声を保存…"),
                                  QStringLiteral("音声のアドレスをコピー"),
                                  QStringLiteral("-"),
                                  inspect,
                              };
    // The script selects the words first, and the click then lands on them; without it the same
    // point would have no selection to copy.
    QTest::newRow("selected text")
        << onText << QStringLiteral("getSelection().selectAllChildren(document.getElementById('text'))")
        << QStringList {QStringLiteral("コピー\tCtrl+C"), QStringLiteral("-"), inspect};
    // The field already holds "typed text", as textAndFieldItems finds after its undo, but none of
    // it is selected and nothing has been edited. That leaves only pasting and selecting all.
    QTest::newRow("editable field") << onField << QString() << fieldMenu;
}

// What the real engine reports under the pointer gives the same table.
void TestContextMenu::menuOnThePage()
{
    QFETCH(QPoint, at);
    QFETCH(QString, setup);
    QFETCH(QStringList, expected);

    // The field's row expects pasting to be enabled, which must not depend on what an earlier test
    // or the desktop left on the clipboard.
    QGuiApplication::clipboard()->setText(QStringLiteral("on the clipboard"));
    openFixture();
    if (!setup.isEmpty())
        evaluate(page(), setup);
    QMenu *menu = openMenu(at);
    QVERIFY(menu);
    // The tables spell out the menu's Japanese, so this also fails if a label follows the system
    // language.
    QCOMPARE(describe(menu), expected);
    // Pictures are taken of two menus only, and before the close below, while the menu is still on
    // screen.
    if (at == onPage)
        screenshotIfAsked(QStringLiteral("menu-page"));
    else if (at == onLink)
        screenshotIfAsked(QStringLiteral("menu-link"));
    menu->close();
}

void TestContextMenu::pageItems()
{
    openFixture();
    const QUrl fixtureUrl(site + fixturePath);
    QVERIFY(m_site->waitForTarget(fixturePath));

    // Reload asks the site again; Back goes to where the window was before.
    chooseAt(onPage, QStringLiteral("再読み込み"));
    // The load in openFixture was the first request; the reload makes the second.
    ZTRY_COMPARE_WITH_TIMEOUT(m_site->countTarget(fixturePath), 2, 20000);
    m_window->browser->Navigate(site + QStringLiteral("/menu/next"));
    ZTRY_COMPARE_WITH_TIMEOUT(page()->title(), QStringLiteral("fake twitch /menu/next"), 20000);
    chooseAt(onPage, QStringLiteral("戻る"));
    // The address can change before the page is in, so the title is waited for as well: the next
    // step opens a menu on the fixture again.
    ZTRY_COMPARE_WITH_TIMEOUT(page()->url(), fixtureUrl, 20000);
    ZTRY_COMPARE_WITH_TIMEOUT(page()->title(), QStringLiteral("context menu"), 20000);

    // The page's source opens in a window of its own.
    const int before = int(windows().size());
    chooseAt(onPage, QStringLiteral("ページのソースを表示"));
    PageWindow *source = waitForWindow(before);
    QVERIFY(source);
    ZTRY_COMPARE_WITH_TIMEOUT(source->pane()->page()->url(),
                              QUrl(QStringLiteral("view-source:") + fixtureUrl.toString()), 20000);
    // So does the key the item shows, from the window of the page.
    m_window->activateWindow();
    // Opening the source window may have taken the activation. Without getting it back, the focus
    // widget the key is sent to would not be this page's.
    QVERIFY(EventWait::windowActive(m_window.get()));
    pane()->view()->setFocus();
    ZTRY_VERIFY(pane()->view()->focusProxy()->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_U, Qt::ControlModifier);
    // The first source window is still open and counts, so only a second one satisfies this.
    PageWindow *keyed = waitForWindow(before + 1);
    QVERIFY(keyed);
    ZTRY_COMPARE_WITH_TIMEOUT(keyed->pane()->page()->url(),
                              QUrl(QStringLiteral("view-source:") + fixtureUrl.toString()), 20000);

    // Print goes to the window's print dialog.
    const auto printDialog = [this] { return m_window->findChild<QPrintDialog *>(); };
    chooseAt(onPage, QStringLiteral("印刷…"));
    ZTRY_VERIFY(printDialog() && printDialog()->isVisible());
    // Rejecting ends the dialog without printing anything.
    printDialog()->reject();
    // The lookup by findChild runs afresh each time, so this waits until the dialog is gone from
    // the window, not merely hidden.
    ZTRY_VERIFY(!printDialog());
}

void TestContextMenu::savePageGoesThroughTheBar()
{
    openFixture();
    // A file of that name is there already: the saved page takes the next free name.
    const QString taken = QDir(m_folder).filePath(QStringLiteral("context menu.mhtml"));
    // The page's title, "context menu", gives the saved file its name, so this takes exactly the
    // name that saving would use first.
    QVERIFY(writeFile(taken, "keep me"));
    chooseAt(onPage, QStringLiteral("名前を付けて保存…"));
    DownloadRow *row = waitForRow(0);
    QVERIFY(row);
    ZTRY_COMPARE_WITH_TIMEOUT(row->item()->outcome(), DownloadItem::Outcome::Completed, 20000);
    QCOMPARE(row->item()->filePath(), QDir(m_folder).filePath(QStringLiteral("context menu (1).mhtml")));
    QCOMPARE(readFile(taken), QByteArray("keep me"));
    const QByteArray saved = readFile(row->item()->filePath());
    // A page saved as MHTML is a MIME message of type multipart/related, and the fixture's own
    // words must be in it. On failure the start of the file is shown.
    QVERIFY2(saved.contains("multipart/related"), saved.left(200).constData());
    QVERIFY(saved.contains("some words to select"));
    // Just the two files may be there: no temporary file is left behind by the download.
    QCOMPARE(entries(m_folder), QStringList({u"context menu (1).mhtml"_s, u"context menu.mhtml"_s}));

    // The key the item shows does the same.
    pane()->view()->setFocus();
    ZTRY_VERIFY(pane()->view()->focusProxy()->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    // The first download's row is still in the bar, so the wait is for more than one.
    DownloadRow *again = waitForRow(1);
    QVERIFY(again);
    ZTRY_COMPARE_WITH_TIMEOUT(again->item()->outcome(), DownloadItem::Outcome::Completed, 20000);
    // The plain name and number 1 are both taken by now, so the next free one is 2.
    QCOMPARE(again->item()->filePath(), QDir(m_folder).filePath(QStringLiteral("context menu (2).mhtml")));
}

void TestContextMenu::linkItems()
{
    openFixture();
    const QUrl target(site + QStringLiteral("/_fixtures/ok.html"));

    chooseAt(onLink, QStringLiteral("リンクのアドレスをコピー"));
    // The copy goes through the engine and reaches the clipboard some time after the menu has
    // closed, hence the polling.
    ZTRY_COMPARE(QGuiApplication::clipboard()->text(), target.toString());

    // Saved through the download bar, next to a file that already has the name.
    QVERIFY(writeFile(QDir(m_folder).filePath(QStringLiteral("ok.html")), "keep me"));
    chooseAt(onLink, QStringLiteral("名前を付けてリンク先を保存…"));
    DownloadRow *row = waitForRow(0);
    QVERIFY(row);
    ZTRY_COMPARE_WITH_TIMEOUT(row->item()->outcome(), DownloadItem::Outcome::Completed, 20000);
    // The name comes from the link's address, and the number from the file written just before.
    // The two checks after this show that the new file has the page and the old one is untouched.
    QCOMPARE(row->item()->filePath(), QDir(m_folder).filePath(QStringLiteral("ok (1).html")));
    QVERIFY(readFile(row->item()->filePath()).contains("fixture ok"));
    QCOMPARE(readFile(QDir(m_folder).filePath(QStringLiteral("ok.html"))), QByteArray("keep me"));

    const int before = int(windows().size());
    chooseAt(onLink, QStringLiteral("新しいウィンドウで開く"));
    PageWindow *window = waitForWindow(before);
    QVERIFY(window);
    ZTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QStringLiteral("fixture ok"), 20000);
    // The link opened elsewhere; the page it was on must not have moved.
    QCOMPARE(page()->url(), QUrl(site + fixturePath));
}

void TestContextMenu::imageItems()
{
    openFixture();
    const QUrl image(site + QStringLiteral("/_fixtures/contextmenu-image.svg"));

    chooseAt(onImage, QStringLiteral("画像のアドレスをコピー"));
    ZTRY_COMPARE(QGuiApplication::clipboard()->text(), image.toString());
    chooseAt(onImage, QStringLiteral("画像をコピー"));
    // The clipboard held only the address as text until now, so an image there can come only from
    // this item.
    ZTRY_VERIFY(!QGuiApplication::clipboard()->image().isNull());
    QCOMPARE(QGuiApplication::clipboard()->image().size(), QSize(120, 60));

    chooseAt(onImage, QStringLiteral("名前を付けて画像を保存…"));
    DownloadRow *row = waitForRow(0);
    QVERIFY(row);
    ZTRY_COMPARE_WITH_TIMEOUT(row->item()->outcome(), DownloadItem::Outcome::Completed, 20000);
    // The folder was empty, so the name from the address is used without a number.
    QCOMPARE(row->item()->filePath(), QDir(m_folder).filePath(QStringLiteral("contextmenu-image.svg")));
    // Saving keeps the original SVG source, whereas copying gave a bitmap.
    QVERIFY(readFile(row->item()->filePath()).contains("<svg"));

    const int before = int(windows().size());
    chooseAt(onImage, QStringLiteral("新しいウィンドウで画像を開く"));
    PageWindow *window = waitForWindow(before);
    QVERIFY(window);
    ZTRY_COMPARE_WITH_TIMEOUT(window->pane()->page()->url(), image, 20000);
}

void TestContextMenu::videoItems()
{
    openFixture();
    // Gives paused and loop as one string: "true,false" is a clip standing still that will not
    // repeat.
    const QString state = QStringLiteral("(c => [c.paused, c.loop].join())(document.getElementById('clip'))");
    QCOMPARE(evaluate(page(), state).toString(), QStringLiteral("true,false"));

    // Looping is turned on before playing: a looping clip never comes to an end that would pause
    // it, so the checks for a playing clip hold however long the menus take.
    chooseAt(onVideo, QStringLiteral("ループ再生"));
    ZTRY_COMPARE(evaluate(page(), state).toString(), QStringLiteral("true,true"));
    // The player's own controls show without the page's attribute changing.
    chooseAt(onVideo, QStringLiteral("コントロールを表示"));
    chooseAt(onVideo, QStringLiteral("再生"));
    ZTRY_COMPARE(evaluate(page(), state).toString(), QStringLiteral("false,true"));

    // The next menu shows the new state.
    QMenu *menu = nullptr;
    // The menu is opened again until the fourth line, the controls item, is checked, since the
    // player's state may arrive late. Each try closes the menu before it, and the assignment keeps
    // the last one for the checks below. A menu shorter than four lines gives an empty string, not
    // an error.
    ZTRY_VERIFY((menu = openMenu(onVideo)) &&
                describe(menu).value(3) == QStringLiteral("[x] コントロールを表示"));
    QCOMPARE(describe(menu).mid(0, 4),
             QStringList({QStringLiteral("一時停止"), QStringLiteral("ミュート解除 (off)"),
                          QStringLiteral("[x] ループ再生"), QStringLiteral("[x] コントロールを表示")}));
    // Picks from the menu already open instead of clicking again, so the item used is the one just
    // checked.
    choose(menu, QStringLiteral("一時停止"));
    ZTRY_COMPARE(evaluate(page(), state).toString(), QStringLiteral("true,true"));

    chooseAt(onVideo, QStringLiteral("名前を付けて動画を保存…"));
    DownloadRow *row = waitForRow(0);
    QVERIFY(row);
    ZTRY_COMPARE_WITH_TIMEOUT(row->item()->outcome(), DownloadItem::Outcome::Completed, 20000);
    QCOMPARE(row->item()->filePath(), QDir(m_folder).filePath(QStringLiteral("fullscreen-clip.mp4")));
    // The saved clip must be complete to the byte. Replacing the fixture's clip means changing
    // this number.
    QCOMPARE(QFileInfo(row->item()->filePath()).size(), qint64(61341));

    // Sound can be muted where there is some.
    const QString muted = QStringLiteral("document.getElementById('tone').muted");
    QCOMPARE(evaluate(page(), muted).toBool(), false);
    // The label names what the item will do, so it is found as "ミュート" now and as "ミュート解除" once the
    // tone is muted.
    chooseAt(onAudio, QStringLiteral("ミュート"));
    ZTRY_COMPARE(evaluate(page(), muted).toBool(), true);
    chooseAt(onAudio, QStringLiteral("ミュート解除"));
    ZTRY_COMPARE(evaluate(page(), muted).toBool(), false);
}

void TestContextMenu::textAndFieldItems()
{
    openFixture();
    evaluate(page(), QStringLiteral("getSelection().selectAllChildren(document.getElementById('text'))"));
    chooseAt(onText, QStringLiteral("コピー"));
    // These words stay on the clipboard, and the paste into the field below depends on them.
    ZTRY_COMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("some words to select"));

    const QString value = QStringLiteral("document.getElementById('field').value");
    // Selecting everything first makes the paste replace the field's text instead of adding to it.
    // The selection has to survive the right click that opens the next menu; the cut and delete
    // further down rely on the same.
    chooseAt(onField, QStringLiteral("すべて選択"));
    chooseAt(onField, QStringLiteral("貼り付け"));
    ZTRY_COMPARE(evaluate(page(), value).toString(), QStringLiteral("some words to select"));
    chooseAt(onField, QStringLiteral("元に戻す"));
    // Undo takes back the paste as one step and brings back the text the field came with, which
    // the cut then uses.
    ZTRY_COMPARE(evaluate(page(), value).toString(), QStringLiteral("typed text"));
    chooseAt(onField, QStringLiteral("すべて選択"));
    chooseAt(onField, QStringLiteral("切り取り"));
    ZTRY_COMPARE(evaluate(page(), value).toString(), QString());
    // A cut has two effects, and both are checked: the field is empty and its text is on the
    // clipboard for the paste that follows.
    ZTRY_COMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("typed text"));
    chooseAt(onField, QStringLiteral("貼り付け"));
    ZTRY_COMPARE(evaluate(page(), value).toString(), QStringLiteral("typed text"));
    chooseAt(onField, QStringLiteral("すべて選択"));
    chooseAt(onField, QStringLiteral("削除"));
    // Deleting leaves the field empty, as the cut did, so the paste in between is needed to give
    // it something to remove.
    ZTRY_COMPARE(evaluate(page(), value).toString(), QString());
}

void TestContextMenu::inspectOpensDevTools()
{
    openFixture();
    // Shows that the tools found below were opened by the menu item and not by something before
    // it.
    QVERIFY(!pane()->devTools());
    chooseAt(onImage, QStringLiteral("検証"));
    ZTRY_VERIFY(pane()->devTools() && pane()->devTools()->isVisible());
    // The tools the window shows are this page's.
    QWebEnginePage *toolsPage = pane()->devTools()->findChild<QWebEngineView *>()->page();
    // The link between the page and its tools is checked from both ends.
    QCOMPARE(page()->devToolsPage(), toolsPage);
    QCOMPARE(toolsPage->inspectedPage(), page());
    ZTRY_COMPARE_WITH_TIMEOUT(toolsPage->url().scheme(), QStringLiteral("devtools"), 20000);
    // The tools' own page has loaded and built its interface.
    ZTRY_VERIFY_WITH_TIMEOUT(evaluate(toolsPage,
                                      QStringLiteral("document.readyState === 'complete' && document.body && "
                                                     "document.body.querySelectorAll('*').length > 20"))
                                 .toBool(),
                             20000);
    // And they inspect the element under the menu: the elements panel has the image
    // selected. Opened any other way, the tools select the page's body.
    const QString selected = QStringLiteral(
        "(() => {"
        "  const find = root => {"
        "    for (const el of root.querySelectorAll('*')) {"
        "      if (el.matches('.elements-tree-outline li.selected')) return el.textContent;"
        "      if (el.shadowRoot) { const found = find(el.shadowRoot); if (found) return found; }"
        "    }"
        "    return '';"
        "  };"
        "  return find(document);"
        "})()");
    QString node;
    // The search goes into shadow roots by itself because querySelectorAll stops at them. The
    // elements panel writes a node as markup, so the selected line of an image contains "<img".
    // Until the panel has a selection the script gives an empty string and the wait goes on.
    QVERIFY2(EventWait::until(
                 [&] {
                     // The text is kept in a variable outside the lambda so that the failure
                     // message can show what was selected at the last try.
                     node = evaluate(toolsPage, selected).toString();
                     return node.contains(QLatin1String("<img"));
                 },
                 20000),
             qPrintable(QStringLiteral("selected in the tools: %1").arg(node.left(200))));
}

ZENTROVA_ENGINE_TEST_MAIN(TestContextMenu)
#include "tst_contextmenu.moc"
