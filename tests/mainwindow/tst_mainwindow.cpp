// The main window's behaviour, driven as a user would, with the real web engine
// against a fake Twitch on loopback.
#include "browserprofile.h"
#include "clipaddress.h"
#include "enginetestmain.h"
#include "historyitems.h"
#include "processreaper.h"
#include "settingspath.h"
#include "sitemarker.h"
#include "tedgebrowser.h"
#include "zentrovamain.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QWebEngineHistory>
#include <QWebEnginePage>

#include <csignal>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
// Request targets are paths as the site sees them, so the home page is "/" and not the full
// address.
const QString home = QStringLiteral("/");
const char notActive[] = "the main window did not become active";
const char noMarker[] = "the marker page did not come back from the site";

// The ID goes in as it is, while the site logs the encoded form. A caller has to encode it first,
// as openRules_data does with "%20sp%20".
QString clips(const QString &id)
{
    return QLatin1Char('/') + id + QStringLiteral("/clips?filter=clips&range=all");
}

// The program's own page requests: no icons, no markers.
int pageRequests(const FakeTwitch &site)
{
    // Each request adds 0 or 1. Icons and markers are left out because their number says nothing
    // about what the window opened.
    int n = 0;
    for (const FakeTwitch::Request &r : site.requests())
        n += r.target() != QLatin1String("/favicon.ico") && !isMarker(r);
    return n;
}

} // namespace

// Each test starts without a settings file and with a cleared site log, opens its own window or
// browser, and judges it by what the site was asked for. Requests arrive late, so a test waits for
// those it expects. To show that a request was not made, it first passes a marker through the same
// log and then looks.
class TestMainWindow : public QObject
{
    Q_OBJECT

public:
    explicit TestMainWindow(FakeTwitch *site)
        : m_site(site)
    { }

private slots:
    void init();
    void cleanup();

    void showingOpensTheHomePage();
    void browserHoldsTheLastRealAddress();
    void openRules_data();
    void openRules();
    void enterOpensAndIsSwallowed();
    void completionKeepsTypedCase();
    void clickingOpenKeepsTypedCase();
    void acceleratorsOpenAndGoBack();
    void opensBeforeReadyShowTheLastOne();
    void backBeforeReadyDoesNothing();
    void hostileIdsStayOnTwitch();
    void deadRendererDoesNotStopTheWindow();
    void closingEndsTheRenderer();

private:
    Tmain *openWindow(const QStringList &history = {});
    void type(const QString &text);

    // Not owned: the site must outlive this object.
    FakeTwitch *m_site;
    // Held here and not in the test, so cleanup can still close the window when a failed check
    // returns early.
    std::unique_ptr<Tmain> m_window;
};

void TestMainWindow::init()
{
    // Removed before the test as well as after it, since a run that was cut short may have left
    // the file.
    QFile::remove(settingsFilePath());
    m_site->clear();
}

void TestMainWindow::cleanup()
{
    // Null when a test made no window, as in browserHoldsTheLastRealAddress.
    if (m_window)
        m_window->close();
    m_window.reset();
    // Comes after the window is gone, so that a file written on closing is removed too.
    QFile::remove(settingsFilePath());
}

// The main window with this history, shown and active; null if it never became active.
Tmain *TestMainWindow::openWindow(const QStringList &history)
{
    m_window = std::make_unique<Tmain>(engineTestProfile(), engineTestReaper());
    for (const QString &id : history)
        m_window->twlist->addItem(id);
    // A combo box selects the first item added to it and shows its text. Both are cleared so that
    // the tests start with an empty entry box.
    m_window->twlist->setCurrentIndex(-1);
    m_window->twlist->clearEditText();
    m_window->show();
    // Null makes the caller stop with notActive. The window stays in m_window, and cleanup closes
    // it.
    return EventWait::windowActive(m_window.get()) ? m_window.get() : nullptr;
}

// Sends real key presses, so the entry box completes the text as it would for a user. setEditText,
// used by other tests, sets the text without completing it.
void TestMainWindow::type(const QString &text)
{
    m_window->twlist->setFocus();
    m_window->twlist->clearEditText();
    QTest::keyClicks(m_window->twlist, text);
}

void TestMainWindow::showingOpensTheHomePage()
{
    Tmain *w = openWindow();
    QVERIFY2(w, notActive);
    // Taken before the page exists, to be compared once the renderer runs.
    const WId shownAs = w->winId();
    QCOMPARE(w->baseAddress(), QStringLiteral("https://www.twitch.tv/"));
    QVERIFY(m_site->waitForTarget(home));
    QCOMPARE(w->twview->state(), TEdgeBrowser::State::Ready);
    // The browser's arrival must not re-create the native window (a close request
    // sent meanwhile would be lost).
    ZTRY_VERIFY(w->twview->page()->renderProcessPid() > 0);
    QCOMPARE(w->winId(), shownAs);
    QCOMPARE(w->windowTitle(), QStringLiteral("Zentrova"));
}

void TestMainWindow::browserHoldsTheLastRealAddress()
{
    {
        // Blank requests leave the held address alone: it is what the page loads.
        TEdgeBrowser browser(engineTestProfile(), engineTestReaper());
        // Attached before the first Navigate, which starts creation, so the signal can't be
        // missed.
        QSignalSpy ready(&browser, &TEdgeBrowser::ready);
        browser.Navigate(QStringLiteral("https://www.twitch.tv/held"));
        browser.Navigate(QStringLiteral("   "));
        browser.Navigate(QString());
        QVERIFY(ready.wait(10000));
        QVERIFY(m_site->waitForTarget(QStringLiteral("/held")));
    }

    TEdgeBrowser browser(engineTestProfile(), engineTestReaper());
    QSignalSpy ready(&browser, &TEdgeBrowser::ready);
    browser.GoBack(); // nothing to go back to, and no browser yet
    // Going back must not start the creation of the browser, as Navigate does.
    QCOMPARE(browser.state(), TEdgeBrowser::State::NotCreated);

    browser.Navigate(QStringLiteral("https://www.twitch.tv/first"));
    QCOMPARE(browser.state(), TEdgeBrowser::State::Creating); // Navigate starts creation
    browser.Navigate(QStringLiteral("   "));
    // Takes the place of "first": one address is held, not a queue.
    browser.Navigate(QStringLiteral("https://www.twitch.tv/second"));
    browser.CreateWebView(); // already creating: nothing changes

    // The last request is loaded, once, as the browser becomes ready.
    QVERIFY(ready.wait(10000));
    // The extra CreateWebView() call must not lead to a second ready signal.
    QCOMPARE(ready.count(), 1);
    QVERIFY(m_site->waitForTarget(QStringLiteral("/second")));
    // Looked for after "/second" has arrived: had the held addresses been loaded in order,
    // "/first" would be in the log by now.
    QVERIFY(!m_site->hasTarget(QStringLiteral("/first")));
    QCOMPARE(m_site->countTarget(QStringLiteral("/second")), 1);
    browser.CloseBrowserProcess();
}

void TestMainWindow::openRules_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("after");
    // The target is what the site logs, path and query, with the ID in encoded form.
    QTest::addColumn<QString>("target"); // empty: nothing is opened

    QTest::newRow("empty entry") << QStringList {u"a"_s} << "" << QStringList {u"a"_s} << "";
    QTest::newRow("new id appended at the end")
        << QStringList {u"a"_s, u"b"_s} << "c" << QStringList {u"a"_s, u"b"_s, u"c"_s} << clips(u"c"_s);
    QTest::newRow("known id unchanged") << QStringList {u"a"_s, u"b"_s, u"c"_s} << "b"
                                        << QStringList {u"a"_s, u"b"_s, u"c"_s} << clips(u"b"_s);
    // Repeats already in the history are left alone; the ID is opened once and nothing is added or
    // merged.
    QTest::newRow("first match stops") << QStringList {u"b"_s, u"a"_s, u"b"_s} << "b"
                                       << QStringList {u"b"_s, u"a"_s, u"b"_s} << clips(u"b"_s);
    QTest::newRow("case-sensitive") << QStringList {u"ABC"_s} << "abc" << QStringList {u"ABC"_s, u"abc"_s}
                                    << clips(u"abc"_s);
    // The history keeps the spaces as typed, while the request carries them as %20.
    QTest::newRow("spaces kept") << QStringList {u"sp"_s} << " sp " << QStringList {u"sp"_s, u" sp "_s}
                                 << clips(u"%20sp%20"_s);
}

void TestMainWindow::openRules()
{
    QFETCH(QStringList, before);
    QFETCH(QString, typed);
    QFETCH(QStringList, after);
    QFETCH(QString, target);

    Tmain *w = openWindow(before);
    QVERIFY2(w, notActive);
    QVERIFY(m_site->waitForTarget(home));
    // The site's log comes through a pipe: a marker first, so every request so far is in it.
    QVERIFY2(passMarker(w->twview->profile()->engineProfile(), m_site), noMarker);
    // The home page request is already counted here, so a later difference is due to the click.
    const int requestsBefore = pageRequests(*m_site);
    // Set directly, so that no completion changes the text of the row.
    w->twlist->setEditText(typed);
    QTest::mouseClick(w->Button1, Qt::LeftButton);

    QCOMPARE(historyItems(*w), after);
    QCOMPARE(w->twlist->currentText(), typed);
    if (target.isEmpty()) {
        // Waiting for a request that must not come would prove nothing. Once the second marker is
        // in the log, the count can be compared.
        QVERIFY2(passMarker(w->twview->profile()->engineProfile(), m_site), noMarker);
        QCOMPARE(pageRequests(*m_site), requestsBefore);
    } else {
        QVERIFY(m_site->waitForTarget(target));
    }
}

void TestMainWindow::enterOpensAndIsSwallowed()
{
    Tmain *w = openWindow({u"x"_s});
    QVERIFY2(w, notActive);
    QVERIFY(m_site->waitForTarget(home));
    // Does not begin with "x", the one history entry, so nothing is completed.
    type(QStringLiteral("enterid"));
    QTest::keyClick(w->twlist, Qt::Key_Return);
    QVERIFY(m_site->waitForTarget(clips(u"enterid"_s)));
    QCOMPARE(historyItems(*w), QStringList({u"x"_s, u"enterid"_s}));
    QCOMPARE(w->twlist->currentText(), QStringLiteral("enterid"));

    // Enter on the keypad is the same key to the entry box.
    QTest::keyClick(w->twlist, Qt::Key_Enter, Qt::KeypadModifier);
    // Two requests for the same page show that the second Enter opened it again, while the history
    // below stays as it was.
    ZTRY_COMPARE(m_site->countTarget(clips(u"enterid"_s)), 2);
    QCOMPARE(historyItems(*w), QStringList({u"x"_s, u"enterid"_s}));
}

void TestMainWindow::completionKeepsTypedCase()
{
    Tmain *w = openWindow({u"ABCdef"_s});
    QVERIFY2(w, notActive);
    QVERIFY(m_site->waitForTarget(home));
    type(QStringLiteral("ab"));
    // "ab" matches "ABCdef" regardless of case. The completion adds "Cdef" but leaves the typed
    // letters alone, which gives "abCdef".
    QCOMPARE(w->twlist->lineEdit()->text(), QStringLiteral("abCdef"));
    // The added part is selected, so typing on would replace it.
    QCOMPARE(w->twlist->lineEdit()->selectedText(), QStringLiteral("Cdef"));

    QTest::keyClick(w->twlist, Qt::Key_Return);
    // What is opened is the text in the box, not the history entry that completed it.
    QVERIFY(m_site->waitForTarget(clips(u"abCdef"_s)));
    // The history compares exactly, so "abCdef" is new beside "ABCdef".
    QCOMPARE(historyItems(*w), QStringList({u"ABCdef"_s, u"abCdef"_s}));
    QVERIFY(!m_site->hasTarget(clips(u"ABCdef"_s)));
}

// A click on Open takes the focus from the entry box: the combo box must not then put a
// history entry that differs only in case in place of the typed ID.
void TestMainWindow::clickingOpenKeepsTypedCase()
{
    Tmain *w = openWindow({u"ABC"_s});
    QVERIFY2(w, notActive);
    QVERIFY(m_site->waitForTarget(home));
    // As long as the entry "ABC", so there is nothing left to complete, and the two differ in case
    // alone.
    type(QStringLiteral("abc"));
    QCOMPARE(w->twlist->currentText(), QStringLiteral("abc"));
    QVERIFY(w->twlist->hasFocus());

    // A mouse click moves the focus as a user's would; Button1->click() would leave it in the
    // entry box and miss the case.
    QTest::mouseClick(w->Button1, Qt::LeftButton);
    // Without this check the test could pass when the focus had not moved and the combo box had
    // had no reason to act.
    QVERIFY2(w->Button1->hasFocus(), "the click left the focus in the entry box");
    QCOMPARE(w->twlist->currentText(), QStringLiteral("abc"));
    QCOMPARE(historyItems(*w), QStringList({u"ABC"_s, u"abc"_s}));
    QVERIFY(m_site->waitForTarget(clips(u"abc"_s)));
    QVERIFY(!m_site->hasTarget(clips(u"ABC"_s)));
}

void TestMainWindow::acceleratorsOpenAndGoBack()
{
    Tmain *w = openWindow();
    QVERIFY2(w, notActive);
    QVERIFY(m_site->waitForTarget(home));
    // The home page must be the current page before another is opened, or there may be no entry to
    // go back to.
    ZTRY_VERIFY(w->twview->page()->url() == QUrl(QStringLiteral("https://www.twitch.tv/")));
    type(QStringLiteral("altid"));
    // Sent to the window and not to the entry box, so it is the accelerator that has to reach
    // Open.
    QTest::keyClick(w, Qt::Key_O, Qt::AltModifier);
    QVERIFY(m_site->waitForTarget(clips(u"altid"_s)));
    // Waits for the load to end as well, so that going back does not run into a page still
    // loading.
    ZTRY_VERIFY(w->twview->page()->history()->canGoBack() && !w->twview->page()->isLoading());

    // The address shows a step back as it starts; what it fetches is known once it has loaded.
    QTest::keyClick(w, Qt::Key_B, Qt::AltModifier);
    ZTRY_VERIFY(w->twview->page()->url() == QUrl(QStringLiteral("https://www.twitch.tv/")) &&
                !w->twview->page()->isLoading());

    // Back on the first page does nothing. The page shows the home page before the site's
    // log of fetching it again may have come through; a marker first.
    QVERIFY2(passMarker(w->twview->profile()->engineProfile(), m_site), noMarker);
    // Counted after the step back, whose own request for the home page may or may not have been
    // made.
    const int requestsBefore = pageRequests(*m_site);
    QTest::keyClick(w, Qt::Key_B, Qt::AltModifier);
    QVERIFY2(passMarker(w->twview->profile()->engineProfile(), m_site), noMarker);
    QStringList lines;
    for (const FakeTwitch::Request &r : m_site->requests())
        lines << r.host + u' ' + r.line;
    // On a failure the message lists the host and request line of what the site got, which shows
    // the page that was opened.
    QVERIFY2(pageRequests(*m_site) == requestsBefore, qPrintable(lines.join(u" | ")));
    QCOMPARE(w->twview->page()->url(), QUrl(QStringLiteral("https://www.twitch.tv/")));
}

void TestMainWindow::opensBeforeReadyShowTheLastOne()
{
    m_window = std::make_unique<Tmain>(engineTestProfile(), engineTestReaper());
    Tmain *w = m_window.get();
    w->show(); // asks for the browser; it becomes ready only through the event loop
    // The state is still Creating because no events have been handled since show().
    QCOMPARE(w->twview->state(), TEdgeBrowser::State::Creating);

    w->twlist->setEditText(QStringLiteral("first"));
    // Called directly, since the window need not be active yet for this.
    w->Button1->click();
    QCOMPARE(historyItems(*w), QStringList({u"first"_s}));
    w->twlist->setEditText(QStringLiteral("second"));
    w->Button1->click();
    // Both IDs enter the history although just the last one will be loaded.
    QCOMPARE(historyItems(*w), QStringList({u"first"_s, u"second"_s}));

    QVERIFY(m_site->waitForTarget(clips(u"second"_s)));
    QVERIFY2(passMarker(w->twview->profile()->engineProfile(), m_site), noMarker);
    // The home page was held from show() on and is replaced by the first open, so it must not be
    // requested either.
    QVERIFY(!m_site->hasTarget(home));
    QVERIFY(!m_site->hasTarget(clips(u"first"_s)));
}

void TestMainWindow::backBeforeReadyDoesNothing()
{
    m_window = std::make_unique<Tmain>(engineTestProfile(), engineTestReaper());
    Tmain *w = m_window.get();
    w->show();
    // Pressed while the browser is being created: it must neither fail nor drop the held home
    // page.
    w->Button2->click();
    QCOMPARE(w->twview->state(), TEdgeBrowser::State::Creating);
    // The home page is held, and loaded once the browser is ready.
    QVERIFY(m_site->waitForTarget(home));

    // Nor anything once ready: the home page alone, loaded once, and nowhere to go back to.
    ZTRY_COMPARE(w->twview->state(), TEdgeBrowser::State::Ready);
    // The state can be Ready before the page has taken on its address, so this waits too.
    ZTRY_COMPARE(w->twview->page()->url(), QUrl(QStringLiteral("https://www.twitch.tv/")));
    QVERIFY2(passMarker(w->twview->profile()->engineProfile(), m_site), noMarker);
    QCOMPARE(pageRequests(*m_site), 1);
    QCOMPARE(w->twview->page()->url(), QUrl(QStringLiteral("https://www.twitch.tv/")));
    // One entry means that the early Back left no trace, such as a blank page in front of the home
    // page.
    QCOMPARE(w->twview->page()->history()->count(), 1);
}

void TestMainWindow::hostileIdsStayOnTwitch()
{
    Tmain *w = openWindow();
    QVERIFY2(w, notActive);
    QVERIFY(m_site->waitForTarget(home));
    // IDs that could lead to another host, or out of the path, if joined carelessly, beside two
    // harmless ones with a space and with a query.
    for (const char *id :
         {"@evil.example/x", "//evil.example", "\\evil.example", "a b", "x?y#z", "..%2F..%2Fx"}) {
        // The length of the log before this ID. The search starts there, so a request made for an
        // earlier ID can't count for this one.
        const int before = int(m_site->requests().size());
        w->twlist->setEditText(QString::fromLatin1(id));
        w->Button1->click();
        QVERIFY2(EventWait::until(
                     [&] {
                         const auto requests = m_site->requests();
                         for (int i = before; i < requests.size(); ++i) {
                             // Any page request on the Twitch listener will do: the exact target
                             // differs from ID to ID and is covered by the address tests. Icons
                             // are skipped, as they may come late from the page before.
                             if (requests.at(i).listener == QLatin1String("twitch") &&
                                 requests.at(i).target() != QLatin1String("/favicon.ico"))
                                 return true;
                         }
                         return false;
                     },
                     20000),
                 id);
    }
    // The last ID may still have requests on their way, so a marker comes before the whole log is
    // read.
    QVERIFY2(passMarker(w->twview->profile()->engineProfile(), m_site), noMarker);
    for (const FakeTwitch::Request &r : m_site->requests()) {
        // Requests on other listeners are allowed as long as their host does not contain "evil";
        // the engine may make some of its own.
        QVERIFY2(r.listener == QLatin1String("twitch") || !r.host.contains(QLatin1String("evil")),
                 qPrintable(r.host + QLatin1Char(' ') + r.line));
        // What reached the Twitch listener must also have asked for the host by its proper name.
        if (r.listener == QLatin1String("twitch"))
            QCOMPARE(r.host, QStringLiteral("www.twitch.tv"));
    }
}

void TestMainWindow::deadRendererDoesNotStopTheWindow()
{
    Tmain *w = openWindow();
    QVERIFY2(w, notActive);
    QVERIFY(m_site->waitForTarget(home));
    // There must be a real process to kill: kill() with 0 would signal the test's own process
    // group.
    ZTRY_VERIFY(w->twview->page()->renderProcessPid() > 0);
    // Attached before the kill, so the signal can't come too early for it.
    QSignalSpy died(w->twview->page(), &QWebEnginePage::renderProcessTerminated);
    ::kill(pid_t(w->twview->page()->renderProcessPid()), SIGKILL);
    QVERIFY(died.wait(10000));

    type(QStringLiteral("aftercrash"));
    QTest::keyClick(w->twlist, Qt::Key_Return);
    // The dead process can't fetch this, so opening an ID has to bring up a working renderer
    // without a new window.
    QVERIFY(m_site->waitForTarget(clips(u"aftercrash"_s)));
    // The request alone shows that the page was asked for; the address shows that it arrived in
    // the view.
    ZTRY_COMPARE(w->twview->page()->url(),
                 QUrl(QStringLiteral("https://www.twitch.tv/aftercrash/clips?filter=clips&range=all")));
}

void TestMainWindow::closingEndsTheRenderer()
{
    Tmain *w = openWindow();
    QVERIFY2(w, notActive);
    QVERIFY(m_site->waitForTarget(home));
    ZTRY_VERIFY(w->twview->page()->renderProcessPid() > 0);
    // Read before closing, because the page that knows the id is gone afterwards.
    const qint64 renderer = w->twview->page()->renderProcessPid();
    // Makes the last check mean something: an id that was not running to begin with would pass it
    // at once.
    QVERIFY(ProcessReaper::isRunning(renderer));
    QVERIFY(w->close());
    // The page is already gone when close() returns, while its process may live a little longer.
    QCOMPARE(w->twview->page(), nullptr);
    // Its end is watched for, not waited for: the program goes on meanwhile.
    ZTRY_VERIFY_WITH_TIMEOUT(!ProcessReaper::isRunning(renderer), 10000);
}

ZENTROVA_ENGINE_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
