// What the main window does around its page: the ID row keeps its own keys while the
// browser's keys work from it too, the row steps aside while a page is fullscreen and
// the settings keep the windowed bounds, and closing takes the page's windows along
// while the settings keep only the main window's. Real engine against a fake Twitch.
#include "browserpane.h"
#include "enginetestmain.h"
#include "findbar.h"
#include "formsettings.h"
#include "historychanges.h"
#include "historyitems.h"
#include "inifile.h"
#include "pagescript.h"
#include "pagewindow.h"
#include "screengeometry.h"
#include "settingspath.h"
#include "tedgebrowser.h"
#include "zentrovamain.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
const QString site = QStringLiteral("https://www.twitch.tv");
const QString okPage = QStringLiteral("/_fixtures/ok.html");
const QString fullScreenPage = QStringLiteral("/_fixtures/fullscreen-video.html");
const QPoint fullScreenButton(240, 220);
const QString windowsPage = QStringLiteral("/_fixtures/newwindows-links.html");
const QPoint blankLink(160, 30);
const QPoint openButton(160, 80);

// The settings file as the last close left it; an empty one when it can't be read.
IniDocument storedSettings()
{
    IniFile file(settingsFilePath());
    QString error;
    if (!file.load(&error))
        qWarning("%s", qPrintable(error));
    return file.document();
}

// The bounds as the next run reads them.
QRect storedBounds()
{
    FormSettings stored;
    QString error;
    if (!loadFormSettings(settingsFilePath(), &stored, &error))
        qWarning("%s", qPrintable(error));
    const StoredBounds &b = stored.bounds;
    return QRect(b.left.value_or(-1), b.top.value_or(-1), b.width.value_or(-1), b.height.value_or(-1));
}
} // namespace

class TestMainWindowBrowser : public QObject
{
    Q_OBJECT

public:
    explicit TestMainWindowBrowser(FakeTwitch *site)
        : m_site(site)
    { }

private slots:
    void init();
    void cleanup();

    void entryBoxKeepsItsKeys();
    void browserKeysFromTheEntryBox();
    void keysReachTheIdBox_data();
    void keysReachTheIdBox();
    void removedIdStaysRemoved();
    void fullScreenHidesTheIdRow();
    void closingTakesPageWindowsAlong();

private:
    bool load(const QString &target, const QString &title);
    void focusEntry();
    void clickPage(const QPoint &at);
    // A key as the keyboard sends it: to whatever has the focus.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    QComboBox *entry() const { return m_window->twlist; }
    QWebEnginePage *page() const { return m_window->twview->page(); }

    FakeTwitch *m_site;
    std::unique_ptr<Tmain> m_window;
};

// Every test starts from a main window of its own, active, on the home page.
void TestMainWindowBrowser::init()
{
    QFile::remove(settingsFilePath());
    m_site->clear();
    m_window = std::make_unique<Tmain>(engineTestProfile(), engineTestReaper());
    m_window->show();
    QVERIFY2(EventWait::windowActive(m_window.get()), "the main window did not become active");
    QVERIFY2(m_site->waitForTarget(QStringLiteral("/")), "the home page was not requested");
    QVERIFY2(
        EventWait::until([this] { return m_window->twview->state() == TEdgeBrowser::State::Ready; }, 20000),
        "the browser did not become ready");
}

void TestMainWindowBrowser::cleanup()
{
    if (m_window)
        m_window->close();
    m_window.reset();
    QFile::remove(settingsFilePath());
}

bool TestMainWindowBrowser::load(const QString &target, const QString &title)
{
    m_window->twview->Navigate(site + target);
    const QString loaded = QStringLiteral("complete") + title;
    const auto shown = [&] {
        return evaluate(page(), QStringLiteral("document.readyState + document.title")).toString() == loaded;
    };
    return m_site->waitForTarget(target) && EventWait::until(shown, 20000);
}

void TestMainWindowBrowser::focusEntry()
{
    entry()->setFocus();
    QVERIFY(EventWait::until([this] { return entry()->hasFocus(); }));
}

void TestMainWindowBrowser::clickPage(const QPoint &at)
{
    QTest::mouseClick(m_window->twview->pane()->view()->focusProxy(), Qt::LeftButton, {}, at);
}

void TestMainWindowBrowser::press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QWidget *target = QApplication::focusWidget();
    QVERIFY(target);
    QTest::keyClick(target, key, modifiers);
}

void TestMainWindowBrowser::entryBoxKeepsItsKeys()
{
    entry()->addItem(QStringLiteral("known"));
    QVERIFY(load(okPage, QStringLiteral("fixture ok")));
    focusEntry();
    entry()->clearEditText();

    QTest::keyClicks(entry(), QStringLiteral("abc"));
    press(Qt::Key_Home);
    QTest::keyClicks(entry(), QStringLiteral("x"));
    QCOMPARE(entry()->currentText(), QStringLiteral("xabc"));
    press(Qt::Key_End);
    press(Qt::Key_Backspace);
    QCOMPARE(entry()->currentText(), QStringLiteral("xab"));
    press(Qt::Key_Left, Qt::ShiftModifier);
    QCOMPARE(entry()->lineEdit()->selectedText(), QStringLiteral("b"));
    press(Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(entry()->lineEdit()->selectedText(), QStringLiteral("xab"));
    QTest::keyClicks(entry(), QStringLiteral("new"));
    press(Qt::Key_Left);
    press(Qt::Key_Left);
    press(Qt::Key_Delete);
    QCOMPARE(entry()->currentText(), QStringLiteral("nw"));
    press(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(entry()->currentText(), QStringLiteral("new"));

    // Alt+Down opens the history list; Escape closes it and stays in the entry box.
    press(Qt::Key_Down, Qt::AltModifier);
    ZTRY_VERIFY(entry()->view()->isVisible());
    QTest::keyClick(entry()->view(), Qt::Key_Escape);
    ZTRY_VERIFY(!entry()->view()->isVisible());
    ZTRY_VERIFY(entry()->hasFocus());
    QCOMPARE(entry()->currentText(), QStringLiteral("new"));

    // Enter still opens the ID.
    press(Qt::Key_Return);
    QVERIFY(m_site->waitForTarget(QStringLiteral("/new/clips?filter=clips&range=all")));
}

void TestMainWindowBrowser::browserKeysFromTheEntryBox()
{
    QVERIFY(load(okPage, QStringLiteral("fixture ok")));
    focusEntry();
    entry()->clearEditText();

    press(Qt::Key_F5);
    ZTRY_COMPARE_WITH_TIMEOUT(m_site->countTarget(okPage), 2, 20000);
    press(Qt::Key_Plus, Qt::ControlModifier);
    ZTRY_VERIFY(qAbs(page()->zoomFactor() - 1.1) < 0.001);
    press(Qt::Key_0, Qt::ControlModifier);
    ZTRY_VERIFY(qAbs(page()->zoomFactor() - 1.0) < 0.001);
    press(Qt::Key_F, Qt::ControlModifier);
    FindBar *bar = m_window->twview->pane()->findBar();
    QVERIFY(bar->isVisible());
    ZTRY_VERIFY(bar->field()->hasFocus());
    // The keys did their work and typed nothing into the entry box.
    QVERIFY2(entry()->currentText().isEmpty(), qPrintable(entry()->currentText()));
}

// Ctrl+L, Alt+D and F6 put the focus in the ID box with its text selected, from
// wherever the focus is, and the next typing replaces the text.
void TestMainWindowBrowser::keysReachTheIdBox_data()
{
    QTest::addColumn<QString>("from");
    QTest::newRow("the page") << QStringLiteral("page");
    QTest::newRow("a field of the page") << QStringLiteral("field");
    QTest::newRow("the back button") << QStringLiteral("button");
    QTest::newRow("the ID box itself") << QStringLiteral("box");
}

void TestMainWindowBrowser::keysReachTheIdBox()
{
    QFETCH(QString, from);
    const QString keysPage = QStringLiteral("/_fixtures/id-keys.html");
    QVERIFY(load(keysPage, QStringLiteral("id keys")));
    // Painted too: a click before the page's first frame finds nothing under it.
    ZTRY_VERIFY_WITH_TIMEOUT(
        evaluate(page(), QStringLiteral("performance.getEntriesByType('paint').length > 0")).toBool(), 20000);
    const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {
        {Qt::Key_L, Qt::ControlModifier}, {Qt::Key_D, Qt::AltModifier}, {Qt::Key_F6, Qt::NoModifier}};
    for (const auto &[key, modifiers] : keys) {
        const QString name = QKeySequence(key | modifiers).toString();
        entry()->setEditText(QStringLiteral("typed"));
        if (from == QLatin1String("box")) {
            focusEntry();
            entry()->lineEdit()->setCursorPosition(2);
        } else if (from == QLatin1String("button")) {
            m_window->Button2->setFocus();
            ZTRY_VERIFY(m_window->Button2->hasFocus());
        } else {
            // A click the page takes before it is ready for it is lost: click until the
            // focus is where it was put.
            const QString wanted = from == QLatin1String("field") ? QStringLiteral("field") : QString();
            QVERIFY(EventWait::until(
                [&] {
                    clickPage(from == QLatin1String("field") ? QPoint(100, 20) : QPoint(300, 300));
                    return EventWait::until(
                        [&] {
                            return m_window->twview->pane()->view()->focusProxy()->hasFocus() &&
                                evaluate(page(), QStringLiteral("document.activeElement.id")).toString() ==
                                wanted;
                        },
                        1000);
                },
                20000));
        }

        press(key, modifiers);
        ZTRY_VERIFY2(entry()->hasFocus(), qPrintable(name));
        QCOMPARE(entry()->lineEdit()->selectedText(), QStringLiteral("typed"));
        QTest::keyClicks(entry(), QStringLiteral("next"));
        QCOMPARE(entry()->currentText(), QStringLiteral("next"));
        // Nothing reached the page's field, and no button was pressed.
        QCOMPARE(evaluate(page(), QStringLiteral("document.getElementById('field').value")).toString(),
                 QString());
        QCOMPARE(m_site->countTarget(keysPage), 1);
    }
}

// Shift+Delete in the open drop-down takes the highlighted ID out of the list, and out
// of the settings file at the next save; another window's save does not bring it back.
void TestMainWindowBrowser::removedIdStaysRemoved()
{
    {
        IniFile file(settingsFilePath());
        QString error;
        QVERIFY2(file.load(&error), qPrintable(error));
        file.document().writeString(QStringLiteral("Items"), QStringLiteral("Name"),
                                    QStringLiteral("first,mistake,last,Mistake"));
        QVERIFY2(file.updateFile(&error), qPrintable(error));
    }
    HistoryChanges history;
    auto one = std::make_unique<Tmain>(engineTestProfile(), engineTestReaper(), &history);
    auto other = std::make_unique<Tmain>(engineTestProfile(), engineTestReaper(), &history);
    const QStringList stored {u"first"_s, u"mistake"_s, u"last"_s, u"Mistake"_s};
    QCOMPARE(historyItems(*one), stored);
    QCOMPARE(historyItems(*other), stored);

    one->show();
    QVERIFY(EventWait::windowActive(one.get()));
    one->twlist->setFocus();
    ZTRY_VERIFY(one->twlist->hasFocus());
    // An ID opened by mistake in this run goes as well as one stored before.
    QTest::keyClicks(one->twlist, QStringLiteral("oops"));
    QTest::keyClick(one->twlist, Qt::Key_Return);
    QCOMPARE(historyItems(*one), stored + QStringList {u"oops"_s});
    one->twlist->clearEditText();
    QTest::keyClicks(one->twlist, QStringLiteral("typed"));
    QTest::keyClick(one->twlist, Qt::Key_Down, Qt::AltModifier);
    QAbstractItemView *list = one->twlist->view();
    ZTRY_VERIFY(list->isVisible());
    list->setCurrentIndex(list->model()->index(0, 0));
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->currentIndex().data().toString(), QStringLiteral("mistake"));
    QTest::keyClick(list, Qt::Key_Delete, Qt::ShiftModifier);

    // Gone from the list, only that one (compared exactly); the list stays open on the
    // entry after it, and the text typed stays.
    QCOMPARE(historyItems(*one), QStringList({u"first"_s, u"last"_s, u"Mistake"_s, u"oops"_s}));
    QVERIFY(list->isVisible());
    QCOMPARE(list->currentIndex().data().toString(), QStringLiteral("last"));
    QCOMPARE(one->twlist->currentText(), QStringLiteral("typed"));
    QTest::keyClick(list, Qt::Key_End);
    QTest::keyClick(list, Qt::Key_Delete, Qt::ShiftModifier);
    QCOMPARE(historyItems(*one), QStringList({u"first"_s, u"last"_s, u"Mistake"_s}));
    QCOMPARE(list->currentIndex().data().toString(), QStringLiteral("Mistake"));
    QTest::keyClick(list, Qt::Key_Escape);
    ZTRY_VERIFY(!list->isVisible());

    // The other window's save keeps it out; so does this one's.
    QVERIFY(other->close());
    QCOMPARE(storedSettings().readString(QStringLiteral("Items"), QStringLiteral("Name"), QString()),
             QStringLiteral("first,last,Mistake,"));
    QVERIFY(one->close());
    QCOMPARE(storedSettings().readString(QStringLiteral("Items"), QStringLiteral("Name"), QString()),
             QStringLiteral("first,last,Mistake,"));
}

void TestMainWindowBrowser::fullScreenHidesTheIdRow()
{
    Tmain *w = m_window.get();
    QVERIFY2(EventWait::until([w] { return w->frameGeometry() != w->geometry(); }),
             "the window manager did not frame the window");
    const QRect outerBefore = ScreenGeometry::outerBounds(w);
    QVERIFY(load(fullScreenPage, QStringLiteral("fullscreen video")));

    clickPage(fullScreenButton);
    ZTRY_VERIFY_WITH_TIMEOUT(w->isFullScreen(), 10000);
    QVERIFY(w->GroupBox1->isHidden());
    ZTRY_COMPARE(w->twview->pane()->view()->size(), w->screen()->geometry().size());
    press(Qt::Key_Escape);
    ZTRY_VERIFY_WITH_TIMEOUT(!w->isFullScreen(), 10000);
    QVERIFY(!w->GroupBox1->isHidden());
    ZTRY_COMPARE_WITH_TIMEOUT(ScreenGeometry::outerBounds(w), outerBefore, 10000);
    // The page has left fullscreen too, so the next click asks again.
    ZTRY_COMPARE(evaluate(page(), QStringLiteral("window.changes.join()")).toString(),
                 QStringLiteral("on,off"));

    // Closed while fullscreen, the window stores the bounds it had before.
    clickPage(fullScreenButton);
    ZTRY_VERIFY_WITH_TIMEOUT(w->isFullScreen(), 10000);
    ZTRY_VERIFY_WITH_TIMEOUT(ScreenGeometry::outerBounds(w) != outerBefore, 10000);
    QVERIFY(w->close());
    QCOMPARE(storedBounds(), outerBefore);
}

void TestMainWindowBrowser::closingTakesPageWindowsAlong()
{
    // Opened from the ID row, so the history has an entry to keep. An ID may carry a
    // query: the clips path after it then goes to the server as such.
    focusEntry();
    QTest::keyClicks(entry(), windowsPage.mid(1) + QLatin1Char('?'));
    press(Qt::Key_Return);
    QVERIFY(m_site->waitForTarget(windowsPage + QStringLiteral("?/clips?filter=clips&range=all")));
    // Painted too: a click before the page's first frame can find nothing under it.
    ZTRY_COMPARE_WITH_TIMEOUT(evaluate(page(),
                                       QStringLiteral("document.readyState + document.title + "
                                                      "(performance.getEntriesByType('paint').length > 0)"))
                                  .toString(),
                              QStringLiteral("completenew windowstrue"), 20000);
    clickPage(blankLink);
    ZTRY_COMPARE_WITH_TIMEOUT(m_window->twview->pageWindows().size(), 1, 20000);
    QPointer<PageWindow> first = m_window->twview->pageWindows().constFirst();
    clickPage(openButton);
    ZTRY_COMPARE_WITH_TIMEOUT(m_window->twview->pageWindows().size(), 2, 20000);
    QPointer<PageWindow> second = m_window->twview->pageWindows().constLast();
    QVERIFY(m_site->waitForTarget(QStringLiteral("/popup/sized")));
    const QRect mainBounds = ScreenGeometry::outerBounds(m_window.get());
    const QStringList history = historyItems(*m_window);

    QVERIFY(m_window->close());
    QVERIFY(first.isNull());
    QVERIFY(second.isNull());
    for (QWidget *top : QApplication::topLevelWidgets())
        QVERIFY2(!top->isVisible(), qPrintable(top->windowTitle()));

    // The settings hold the main window's bounds and history, nothing of the others.
    const IniDocument ini = storedSettings();
    QCOMPARE(storedBounds(), mainBounds);
    QCOMPARE(ini.readString(QStringLiteral("Items"), QStringLiteral("Name"), QString()),
             history.join(QLatin1Char(',')) + QLatin1Char(','));
}

ZENTROVA_ENGINE_TEST_MAIN(TestMainWindowBrowser)
#include "tst_mainwindowbrowser.moc"
