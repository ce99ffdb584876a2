// The browser keys and mouse buttons, pressed as a user would over the page and in
// another field of its window, with the real web engine against the fake Twitch on
// loopback.
#include "browserhostwindow.h"
#include "browserpane.h"
#include "browsershortcuts.h"
#include "devtoolswindow.h"
#include "enginetestmain.h"
#include "findbar.h"
#include "pageprinter.h"
#include "pagescript.h"
#include "tedgebrowser.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>

namespace {
const QString site = QStringLiteral("https://www.twitch.tv");

QString fixture(const QString &name)
{
    return QStringLiteral("/_fixtures/") + name;
}

// What the find bar says of the matches.
QString countShown(const FindBar *bar)
{
    return bar->findChild<QLabel *>(QStringLiteral("findCount"))->text();
}

bool near(double a, double b)
{
    return qAbs(a - b) < 0.001;
}
} // namespace

class TestBrowserShortcuts : public QObject
{
    Q_OBJECT

public:
    explicit TestBrowserShortcuts(FakeTwitch *site)
        : m_site(site)
    { }

private slots:
    void init();
    void cleanup();

    void reloadKeys();
    void historyKeysAndMouseButtons();
    void zoomKeys();
    void findBar();
    void printsToPdf();
    void devToolsWindow();
    void escapeStopsLoadingOnly();

private:
    QWebEnginePage *page() const { return m_window->browser->page(); }
    QWebEngineView *view() const { return m_window->browser->pane()->view(); }
    BrowserShortcuts *shortcuts() const;
    bool load(const QString &target);
    void focusPage();
    // Another field of the window: the browser's keys work from there too, and type nothing.
    void focusField();
    // A key as the keyboard sends it: to whatever has the focus.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    FakeTwitch *m_site;
    std::unique_ptr<BrowserHostWindow> m_window;
};

// Every test starts from a window of its own, active, with its browser ready.
void TestBrowserShortcuts::init()
{
    m_site->clear();
    m_window = std::make_unique<BrowserHostWindow>(engineTestProfile(), engineTestReaper());
    m_window->show();
    QVERIFY2(EventWait::windowActive(m_window.get()), "the window did not become active");
    m_window->browser->CreateWebView();
    QVERIFY2(
        EventWait::until([this] { return m_window->browser->state() == TEdgeBrowser::State::Ready; }, 20000),
        "the browser did not become ready");
}

void TestBrowserShortcuts::cleanup()
{
    if (m_window)
        m_window->close();
    m_window.reset();
}

BrowserShortcuts *TestBrowserShortcuts::shortcuts() const
{
    return m_window->browser->pane()->shortcuts();
}

bool TestBrowserShortcuts::load(const QString &target)
{
    QSignalSpy loaded(page(), &QWebEnginePage::loadFinished);
    m_window->browser->Navigate(site + target);
    return EventWait::until([&] { return !loaded.isEmpty() && page()->url() == QUrl(site + target); }, 20000);
}

void TestBrowserShortcuts::focusPage()
{
    view()->setFocus();
    QVERIFY(EventWait::until([this] { return QApplication::focusWidget() == view()->focusProxy(); }));
    // The renderer takes the focus in a message of its own; a key typed before the page
    // has it is a key no user types.
    ZTRY_VERIFY(evaluate(page(), QStringLiteral("document.hasFocus()")).toBool());
}

void TestBrowserShortcuts::focusField()
{
    m_window->field->setFocus();
    QVERIFY(EventWait::until([this] { return m_window->field->hasFocus(); }));
}

void TestBrowserShortcuts::press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QWidget *target = QApplication::focusWidget();
    QVERIFY(target);
    QTest::keyClick(target, key, modifiers);
}

void TestBrowserShortcuts::reloadKeys()
{
    struct Press {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool inField;     // focus in another field of the window instead of the page
        bool bypassCache; // the request asks every cache on the way for a fresh copy
    };
    const Press presses[] = {
        {"F5", Qt::Key_F5, {}, false, false},
        {"Ctrl+R", Qt::Key_R, Qt::ControlModifier, false, false},
        {"Shift+F5, ignoring the cache", Qt::Key_F5, Qt::ShiftModifier, false, true},
        {"Ctrl+Shift+R, ignoring the cache", Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier, false, true},
        {"F5 from another field", Qt::Key_F5, {}, true, false},
        {"Ctrl+R from another field", Qt::Key_R, Qt::ControlModifier, true, false},
    };

    const QString target = fixture(QStringLiteral("ok.html"));
    QVERIFY(load(target));
    int seen = 1;
    QCOMPARE(m_site->countTarget(target), seen);
    for (const Press &p : presses) {
        if (p.inField)
            focusField();
        else
            focusPage();
        press(p.key, p.modifiers);
        ZTRY_VERIFY2_WITH_TIMEOUT(m_site->countTarget(target) == seen + 1, p.name, 20000);
        ++seen;
        // The site answers no-store, so a plain reload reaches it too: only the request's
        // own headers tell the two apart.
        const FakeTwitch::Request request = m_site->lastRequest(target);
        const QString headers = QStringLiteral("%1: Cache-Control '%2', Pragma '%3'")
                                    .arg(QLatin1String(p.name), request.cacheControl, request.pragma);
        const bool noCache = request.cacheControl.contains(QLatin1String("no-cache")) ||
            request.pragma.contains(QLatin1String("no-cache"));
        QVERIFY2(noCache == p.bypassCache, qPrintable(headers));
        QVERIFY2(m_window->field->text().isEmpty(), p.name); // the keys typed nothing
    }
}

void TestBrowserShortcuts::historyKeysAndMouseButtons()
{
    const QString a = QStringLiteral("/keys/a"), b = QStringLiteral("/keys/b"), c = QStringLiteral("/keys/c");
    for (const QString &target : {a, b, c})
        QVERIFY(load(target));
    focusPage();

    press(Qt::Key_Left, Qt::AltModifier);
    ZTRY_COMPARE_WITH_TIMEOUT(m_site->countTarget(b), 2, 20000);
    ZTRY_COMPARE(page()->url(), QUrl(site + b));
    focusField();
    press(Qt::Key_Left, Qt::AltModifier);
    ZTRY_COMPARE_WITH_TIMEOUT(m_site->countTarget(a), 2, 20000);
    ZTRY_COMPARE(page()->url(), QUrl(site + a));
    press(Qt::Key_Right, Qt::AltModifier);
    ZTRY_COMPARE_WITH_TIMEOUT(m_site->countTarget(b), 3, 20000);
    ZTRY_COMPARE(page()->url(), QUrl(site + b));

    // The mouse's back and forward buttons over the page step one page each.
    QTest::mouseClick(view()->focusProxy(), Qt::ForwardButton, {}, QPoint(40, 40));
    ZTRY_COMPARE_WITH_TIMEOUT(m_site->countTarget(c), 2, 20000);
    ZTRY_COMPARE(page()->url(), QUrl(site + c));
    QTest::mouseClick(view()->focusProxy(), Qt::BackButton, {}, QPoint(40, 40));
    ZTRY_COMPARE_WITH_TIMEOUT(m_site->countTarget(b), 4, 20000);
    ZTRY_COMPARE(page()->url(), QUrl(site + b));
    QCOMPARE(m_site->countTarget(a), 2);
    QCOMPARE(page()->history()->currentItemIndex(), 1);
}

void TestBrowserShortcuts::zoomKeys()
{
    struct Row {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QList<double> factors; // after each of three presses
    };
    const QList<double> in {1.1, 1.25, 1.5};
    const QList<double> out {0.9, 0.8, 0.75};
    const Qt::KeyboardModifiers ctrl(Qt::ControlModifier);
    const Row rows[] = {
        {"Ctrl+plus", Qt::Key_Plus, ctrl, in},
        {"Ctrl+=", Qt::Key_Equal, ctrl, in},
        {"Ctrl+keypad plus", Qt::Key_Plus, ctrl | Qt::KeypadModifier, in},
        {"Ctrl+minus", Qt::Key_Minus, ctrl, out},
        {"Ctrl+keypad minus", Qt::Key_Minus, ctrl | Qt::KeypadModifier, out},
    };

    QVERIFY(load(fixture(QStringLiteral("ok.html"))));
    QVERIFY(near(page()->zoomFactor(), 1.0));
    for (const Row &row : rows) {
        focusPage();
        for (double factor : row.factors) {
            press(row.key, row.modifiers);
            ZTRY_VERIFY2(
                near(page()->zoomFactor(), factor),
                qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(row.name)).arg(page()->zoomFactor())));
        }
        // Ctrl+0 from another field, so every key is tried from there too.
        focusField();
        press(Qt::Key_0, Qt::ControlModifier);
        ZTRY_VERIFY2(near(page()->zoomFactor(), 1.0), row.name);
        QVERIFY(m_window->field->text().isEmpty());
    }
}

void TestBrowserShortcuts::findBar()
{
    QVERIFY(load(fixture(QStringLiteral("keys-find.html"))));
    FindBar *bar = m_window->browser->pane()->findBar();
    QVERIFY(bar->isHidden());
    focusPage();

    press(Qt::Key_F, Qt::ControlModifier);
    QVERIFY(bar->isVisible());
    ZTRY_VERIFY(bar->field()->hasFocus());
    QTest::keyClicks(bar->field(), QStringLiteral("apple"));
    ZTRY_COMPARE_WITH_TIMEOUT(countShown(bar), QStringLiteral("1/5件"), 10000);
    press(Qt::Key_Return);
    ZTRY_COMPARE(countShown(bar), QStringLiteral("2/5件"));
    press(Qt::Key_Return, Qt::ShiftModifier);
    ZTRY_COMPARE(countShown(bar), QStringLiteral("1/5件"));
    press(Qt::Key_Return, Qt::ShiftModifier); // wraps to the last
    ZTRY_COMPARE(countShown(bar), QStringLiteral("5/5件"));
    press(Qt::Key_F3);
    ZTRY_COMPARE(countShown(bar), QStringLiteral("1/5件"));
    QTest::mouseClick(bar->findChild<QWidget *>(QStringLiteral("findNext")), Qt::LeftButton);
    ZTRY_COMPARE(countShown(bar), QStringLiteral("2/5件"));
    QVERIFY(bar->field()->hasFocus()); // the button took no focus

    QTest::keyClicks(bar->field(), QStringLiteral("zz"));
    ZTRY_COMPARE(countShown(bar), QStringLiteral("一致なし"));
    QTest::keyClick(bar->field(), Qt::Key_Backspace);
    QTest::keyClick(bar->field(), Qt::Key_Backspace);
    ZTRY_COMPARE(countShown(bar), QStringLiteral("1/5件"));

    // Escape closes the bar and gives the page the keyboard back.
    press(Qt::Key_Escape);
    QVERIFY(bar->isHidden());
    ZTRY_COMPARE(QApplication::focusWidget(), view()->focusProxy());

    // Ctrl+F again: the last text, selected, searched again.
    press(Qt::Key_F, Qt::ControlModifier);
    QVERIFY(bar->isVisible());
    ZTRY_VERIFY(bar->field()->hasFocus());
    QCOMPARE(bar->field()->text(), QStringLiteral("apple"));
    QCOMPARE(bar->field()->selectedText(), QStringLiteral("apple"));
    // The engine goes on from the match it left selected.
    ZTRY_VERIFY(QRegularExpression(QStringLiteral("^[1-5]/5件$")).match(countShown(bar)).hasMatch());
    // Pressed again while open: the focus comes back to the find field from elsewhere.
    focusField();
    press(Qt::Key_F, Qt::ControlModifier);
    ZTRY_VERIFY(bar->field()->hasFocus());
    QVERIFY(m_window->field->text().isEmpty());
}

void TestBrowserShortcuts::printsToPdf()
{
    QVERIFY(load(fixture(QStringLiteral("keys-find.html"))));
    PagePrinter *printer = m_window->browser->pane()->printer();
    QSignalSpy finished(printer, &PagePrinter::finished);
    // The window's print dialog, until it has closed.
    const auto printDialog = [this] { return m_window->findChild<QPrintDialog *>(); };
    focusPage();

    press(Qt::Key_P, Qt::ControlModifier);
    ZTRY_VERIFY(printDialog() && printDialog()->isVisible());
    QPrintDialog *dialog = printDialog();
    // A second press brings back the same dialog, not another one.
    press(Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(printDialog(), dialog);
    QCOMPARE(m_window->findChildren<QPrintDialog *>().size(), 1);

    // Print to a file, as a user does in the dialog: its file field, then Print.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("page.pdf"));
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
    QVERIFY(name);
    ZTRY_VERIFY(name->isEnabled());
    name->setText(file);
    auto *buttons = dialog->findChild<QDialogButtonBox *>();
    QVERIFY(buttons);
    QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);

    ZTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    QFile pdf(file);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QVERIFY(pdf.size() > 1000);
    const QByteArray bytes = pdf.readAll();
    QVERIFY(bytes.startsWith("%PDF-"));
    QVERIFY(bytes.right(8).contains("%%EOF"));
    // Real text with its fonts, not pictures of the sheets.
    QVERIFY(bytes.contains("/FontFile"));
    ZTRY_VERIFY(!printDialog());

    // The page's own window.print() asks through the same dialog.
    page()->runJavaScript(QStringLiteral("window.print()"));
    ZTRY_VERIFY_WITH_TIMEOUT(printDialog() && printDialog()->isVisible(), 10000);
    printDialog()->reject();
    ZTRY_VERIFY(!printDialog());
    QCOMPARE(finished.size(), 1);
}

void TestBrowserShortcuts::devToolsWindow()
{
    QVERIFY(load(fixture(QStringLiteral("ok.html"))));
    focusPage();

    press(Qt::Key_F12);
    ZTRY_VERIFY(m_window->browser->pane()->devTools() && m_window->browser->pane()->devTools()->isVisible());
    QPointer<DevToolsWindow> tools = m_window->browser->pane()->devTools();
    QVERIFY(tools->isWindow());
    QCOMPARE(tools->windowTitle(), QStringLiteral("開発者ツール - fixture ok"));
    ZTRY_COMPARE_WITH_TIMEOUT(tools->findChild<QWebEngineView *>()->page()->url().scheme(),
                              QStringLiteral("devtools"), 20000);
    // The tools' own page has loaded and built its interface.
    ZTRY_VERIFY_WITH_TIMEOUT(
        evaluate(tools->findChild<QWebEngineView *>()->page(),
                 QStringLiteral("document.readyState === 'complete' && !!document.body && "
                                "document.body.querySelectorAll('*').length > 20"))
            .toBool(),
        20000);

    // Ctrl+Shift+I, from another field as well, raises the same window.
    m_window->activateWindow();
    QVERIFY(EventWait::windowActive(m_window.get()));
    focusField();
    press(Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
    ZTRY_VERIFY(tools->isActiveWindow());
    QCOMPARE(m_window->browser->pane()->devTools(), tools.data());
    int windows = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        windows += qobject_cast<DevToolsWindow *>(w) != nullptr;
    QCOMPARE(windows, 1);

    // F12 in the tools' own window closes them; pressed again over the page, they are back.
    QVERIFY(EventWait::windowActive(tools.data()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F12);
    ZTRY_VERIFY(tools.isNull());
    m_window->activateWindow();
    QVERIFY(EventWait::windowActive(m_window.get()));
    focusPage();
    press(Qt::Key_F12);
    ZTRY_VERIFY(m_window->browser->pane()->devTools() && m_window->browser->pane()->devTools()->isVisible());
    tools = m_window->browser->pane()->devTools();

    // They close with the window whose page they inspect.
    QVERIFY(m_window->close());
    QVERIFY(tools.isNull());
}

void TestBrowserShortcuts::escapeStopsLoadingOnly()
{
    // Nothing loading: Escape is the page's.
    QVERIFY(load(fixture(QStringLiteral("keys-escape.html"))));
    focusPage();
    // Pressed again while the page has not seen one: a busy machine has been seen to lose
    // the first key on its way into the renderer. A browser that keeps Escape still fails.
    ZTRY_VERIFY_WITH_TIMEOUT(
        [this] {
            press(Qt::Key_Escape);
            return EventWait::until([this] { return page()->title() == QStringLiteral("escape seen"); },
                                    2000);
        }(),
        20000);

    // A page that keeps loading: Escape stops it long before the server would finish.
    QSignalSpy started(page(), &QWebEnginePage::loadStarted);
    QSignalSpy finished(page(), &QWebEnginePage::loadFinished);
    m_window->browser->Navigate(site + QStringLiteral("/_slow/escape"));
    QVERIFY(m_site->waitForTarget(QStringLiteral("/_slow/escape")));
    ZTRY_VERIFY(!started.isEmpty());
    ZTRY_COMPARE(page()->title(), QStringLiteral("slow page"));
    QVERIFY(finished.isEmpty());
    focusPage();
    press(Qt::Key_Escape);
    ZTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
    QCOMPARE(page()->url(), QUrl(site + QStringLiteral("/_slow/escape")));
}

ZENTROVA_ENGINE_TEST_MAIN(TestBrowserShortcuts)
#include "tst_browsershortcuts.moc"
