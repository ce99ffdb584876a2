// The dialogs a page makes the browser show: JavaScript's alert, confirm and prompt, the
// question before leaving a page, and HTTP sign-in. Real engine against the fake Twitch.
// The engine waits for each answer inside a nested event loop, so the dialogs are
// answered from a timer that runs in that loop, as a user's clicks would come.
#include "browserhostwindow.h"
#include "browserpage.h"
#include "browserpane.h"
#include "enginetestmain.h"
#include "pagedialogs.h"
#include "pagescript.h"
#include "screenshot.h"
#include "tedgebrowser.h"

#include <QAuthenticator>
#include <QCheckBox>
#include <QDialog>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QWebEngineView>

#include <functional>
#include <memory>

namespace {
const QString site = QStringLiteral("https://www.twitch.tv");
const QString fixturePath = QStringLiteral("/_fixtures/dialogs.html");

// What the fake site's sign-in wants.
const QString user = QStringLiteral("viewer");
const QString password = QStringLiteral("pa55 word");

QPushButton *button(QDialog *dialog, const char *name)
{
    return dialog->findChild<QPushButton *>(QLatin1String(name));
}

// Types as a keyboard would, also characters QTest::keyClicks can't (it sends Latin-1).
void type(QWidget *field, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
}
// Clicks the button through its window, where a modal dialog may hold the click back
// (QTest's clicks on a widget go straight to it). True if the button got it.
bool clickThroughWindow(QAbstractButton *button)
{
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    QWidget *window = button->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                      button->mapTo(window, button->rect().center()));
    return !clicked.isEmpty();
}
} // namespace

// Answers the dialogs as they come, one answer each, and notes what each showed.
class DialogDriver : public QObject
{
    Q_OBJECT

public:
    struct Seen {
        QString title;
        QString text;
        Qt::TextFormat format = Qt::AutoText;
        QStringList buttons;
        QString stopBox; // the check box's text, empty when there was none
        Qt::WindowModality modality = Qt::NonModal;
        QWidget *window = nullptr;
        bool ownWindowBlocked = false;
        bool otherWindowUsable = false;
    };
    using Answer = std::function<void(QDialog *)>;

    DialogDriver(QAbstractButton *ownButton, QAbstractButton *otherButton)
        : m_ownButton(ownButton),
          m_otherButton(otherButton)
    {
        connect(&m_timer, &QTimer::timeout, this, &DialogDriver::poll);
        m_timer.start(20);
    }

    void expect(const Answer &answer) { m_answers << answer; }
    void shootFirstAs(const QString &name) { m_shot = name; }
    QList<Seen> seen;

    static Answer accept()
    {
        return [](QDialog *d) { QTest::mouseClick(button(d, "accept"), Qt::LeftButton); };
    }
    static Answer reject()
    {
        return [](QDialog *d) { QTest::mouseClick(button(d, "reject"), Qt::LeftButton); };
    }
    static Answer typeAndAccept(const QString &text)
    {
        return [text](QDialog *d) {
            type(d->findChild<QLineEdit *>(QStringLiteral("input")), text);
            QTest::mouseClick(button(d, "accept"), Qt::LeftButton);
        };
    }
    static Answer stopAndAccept()
    {
        return [](QDialog *d) {
            QTest::mouseClick(d->findChild<QCheckBox *>(QStringLiteral("stopDialogs")), Qt::LeftButton);
            QTest::mouseClick(button(d, "accept"), Qt::LeftButton);
        };
    }
    static Answer signIn(const QString &name, const QString &secret)
    {
        return [name, secret](QDialog *d) {
            type(d->findChild<QLineEdit *>(QStringLiteral("userName")), name);
            type(d->findChild<QLineEdit *>(QStringLiteral("password")), secret);
            QTest::mouseClick(button(d, "accept"), Qt::LeftButton);
        };
    }

private:
    void poll()
    {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || dialog == m_answered || !dialog->windowHandle() ||
            !dialog->windowHandle()->isExposed())
            return;
        m_answered = dialog;
        Seen s;
        s.title = dialog->windowTitle();
        auto *label = dialog->findChild<QLabel *>(QStringLiteral("message"));
        s.text = label ? label->text() : QString();
        s.format = label ? label->textFormat() : Qt::AutoText;
        for (QPushButton *b : dialog->findChildren<QPushButton *>())
            s.buttons << b->text();
        auto *stop = dialog->findChild<QCheckBox *>(QStringLiteral("stopDialogs"));
        s.stopBox = stop ? stop->text() : QString();
        s.modality = dialog->windowModality();
        s.window = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
        // Clicks as a user's: the one on the page's own window must be held back, the
        // one on another window must get through.
        s.ownWindowBlocked = !clickThroughWindow(m_ownButton);
        s.otherWindowUsable = clickThroughWindow(m_otherButton);
        seen << s;
        if (!m_shot.isEmpty()) {
            screenshotIfAsked(m_shot);
            m_shot.clear();
        }
        // One nobody expected is noted and sent away, so the test fails instead of hanging.
        if (m_answers.isEmpty())
            dialog->reject();
        else
            m_answers.takeFirst()(dialog);
    }

    QTimer m_timer;
    QAbstractButton *m_ownButton;
    QAbstractButton *m_otherButton;
    QList<Answer> m_answers;
    QPointer<QDialog> m_answered;
    QString m_shot;
};

class TestPageDialogs : public QObject
{
    Q_OBJECT

public:
    explicit TestPageDialogs(FakeTwitch *site)
        : m_site(site)
    { }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void scriptDialogs_data();
    void scriptDialogs();
    void leavingAsks();
    void loopCanBeStopped();
    void signIn();
    void signInCancelled();
    void proxySignIn();

private:
    void openWindow();
    void load(const QString &target, const QString &title);
    void loadFixture() { load(fixturePath, QStringLiteral("dialogs")); }
    QString answers() const;
    BrowserPage *page() const { return m_window->browser->pane()->page(); }

    FakeTwitch *m_site;
    std::unique_ptr<BrowserHostWindow> m_window;
    std::unique_ptr<QPushButton> m_other;
    std::unique_ptr<DialogDriver> m_driver;
};

void TestPageDialogs::initTestCase()
{
    qInfo("system locale %s", qPrintable(QLocale::system().name()));
    // Another window of the program, which a page's dialog must leave usable.
    m_other = std::make_unique<QPushButton>(QStringLiteral("other window"));
    m_other->setGeometry(1300, 800, 200, 60);
    m_other->show();
    QVERIFY(EventWait::windowExposed(m_other.get()));
}

void TestPageDialogs::cleanupTestCase()
{
    if (m_window)
        m_window->close();
    m_window.reset();
}

void TestPageDialogs::init()
{
    m_site->clear();
    if (!m_window)
        openWindow();
    // The window's own button stands for the window the page is in.
    m_driver = std::make_unique<DialogDriver>(m_window->button, m_other.get());
}

void TestPageDialogs::cleanup()
{
    m_driver.reset();
    if (QTest::currentTestFailed()) {
        m_window->close();
        m_window.reset();
    }
}

void TestPageDialogs::openWindow()
{
    m_window = std::make_unique<BrowserHostWindow>(engineTestProfile(), engineTestReaper());
    m_window->resize(800, 560);
    m_window->move(40, 40);
    m_window->show();
    QVERIFY(EventWait::windowActive(m_window.get()));
    m_window->browser->CreateWebView();
    ZTRY_VERIFY_WITH_TIMEOUT(m_window->browser->state() == TEdgeBrowser::State::Ready, 20000);
}

void TestPageDialogs::load(const QString &target, const QString &title)
{
    // Loaded afresh even when the page is already there, so no earlier answer stays.
    QSignalSpy loaded(page(), &QWebEnginePage::loadFinished);
    m_window->browser->Navigate(site + target);
    ZTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 20000);
    ZTRY_COMPARE_WITH_TIMEOUT(
        evaluate(page(), QStringLiteral("document.readyState + document.title")).toString(),
        QStringLiteral("complete") + title, 20000);
}

QString TestPageDialogs::answers() const
{
    return evaluate(page(), QStringLiteral("JSON.stringify(window.answers)")).toString();
}

void TestPageDialogs::scriptDialogs_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("answer"); // accept, reject, or text to type
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QString>("answers");

    // The page's words are shown as they are: markup stays text, lines stay lines.
    const QString words = QStringLiteral("<b>大事</b> & お知らせ\n二行目");
    const QString jsWords = QStringLiteral("'<b>大事</b> & お知らせ\\n二行目'");
    const QStringList ok {QStringLiteral("OK")};
    const QStringList okCancel {QStringLiteral("OK"), QStringLiteral("キャンセル")};
    QTest::newRow("alert") << QStringLiteral("ask('alert', %1)").arg(jsWords) << "accept" << words << ok
                           << R"(["alerted"])";
    QTest::newRow("confirm, OK") << QStringLiteral("ask('confirm', %1)").arg(jsWords) << "accept" << words
                                 << okCancel << "[true]";
    QTest::newRow("confirm, cancel") << QStringLiteral("ask('confirm', 'よろしいですか？')") << "reject"
                                     << QStringLiteral("よろしいですか？") << okCancel << "[false]";
    QTest::newRow("prompt, typed") << QStringLiteral("ask('prompt', '名前は？', 'もとの値')")
                                   << QStringLiteral("入力した <i>名前</i>") << QStringLiteral("名前は？")
                                   << okCancel << QStringLiteral(R"(["入力した <i>名前</i>"])");
    QTest::newRow("prompt, cancel") << QStringLiteral("ask('prompt', '名前は？', 'もとの値')") << "reject"
                                    << QStringLiteral("名前は？") << okCancel << "[null]";
}

void TestPageDialogs::scriptDialogs()
{
    QFETCH(QString, call);
    QFETCH(QString, answer);
    QFETCH(QString, text);
    QFETCH(QStringList, buttons);
    QFETCH(QString, answers);

    loadFixture();
    if (answer == QLatin1String("accept"))
        m_driver->expect(DialogDriver::accept());
    else if (answer == QLatin1String("reject"))
        m_driver->expect(DialogDriver::reject());
    else
        m_driver->expect(DialogDriver::typeAndAccept(answer));
    if (QByteArray(QTest::currentDataTag()) == "confirm, OK")
        m_driver->shootFirstAs(QStringLiteral("dialog-confirm"));

    page()->runJavaScript(call);
    ZTRY_COMPARE_WITH_TIMEOUT(m_driver->seen.size(), 1, 20000);
    ZTRY_COMPARE_WITH_TIMEOUT(this->answers(), answers, 20000);

    const DialogDriver::Seen &seen = m_driver->seen.constFirst();
    QCOMPARE(seen.title, QStringLiteral("www.twitch.tv の内容"));
    QCOMPARE(seen.text, text);
    QCOMPARE(seen.format, Qt::PlainText);
    QCOMPARE(seen.buttons, buttons);
    QCOMPARE(seen.stopBox, QString()); // the first dialog has no way to stop them
    QCOMPARE(seen.window, m_window.get());
    QCOMPARE(seen.modality, Qt::WindowModal);
    QVERIFY(seen.ownWindowBlocked);
    QVERIFY(seen.otherWindowUsable);
}

void TestPageDialogs::leavingAsks()
{
    loadFixture();
    // Browsers only ask for a page the user has touched.
    QTest::mouseClick(m_window->browser->pane()->view()->focusProxy(), Qt::LeftButton, {}, QPoint(300, 300));
    QVERIFY(evaluate(page(), QStringLiteral("guard(); window.guarded")).toBool());

    m_driver->expect(DialogDriver::reject());
    m_driver->expect(DialogDriver::accept());
    m_window->browser->Navigate(site + QStringLiteral("/leave/stay"));
    ZTRY_COMPARE_WITH_TIMEOUT(m_driver->seen.size(), 1, 20000);
    const DialogDriver::Seen stay = m_driver->seen.constFirst();
    QCOMPARE(stay.title, QStringLiteral("このサイトから移動しますか？"));
    QCOMPARE(stay.text, QStringLiteral("行った変更が保存されない可能性があります。"));
    QCOMPARE(stay.buttons, QStringList({QStringLiteral("移動"), QStringLiteral("キャンセル")}));
    QCOMPARE(stay.stopBox, QString());
    QCOMPARE(stay.modality, Qt::WindowModal);

    // Answered "stay", the page is still there; the second time it is left.
    QVERIFY(evaluate(page(), QStringLiteral("window.guarded")).toBool());
    m_window->browser->Navigate(site + QStringLiteral("/leave/go"));
    ZTRY_COMPARE_WITH_TIMEOUT(m_driver->seen.size(), 2, 20000);
    ZTRY_COMPARE_WITH_TIMEOUT(page()->title(), QStringLiteral("fake twitch /leave/go"), 20000);
    QVERIFY(!m_site->hasTarget(QStringLiteral("/leave/stay")));
}

void TestPageDialogs::loopCanBeStopped()
{
    loadFixture();
    m_driver->expect(DialogDriver::accept());
    m_driver->expect(DialogDriver::stopAndAccept());
    page()->runJavaScript(QStringLiteral("nag(50)"));
    ZTRY_VERIFY_WITH_TIMEOUT(evaluate(page(), QStringLiteral("window.nagDone === true")).toBool(), 20000);
    QCOMPARE(evaluate(page(), QStringLiteral("window.nagged")).toInt(), 50);
    QCOMPARE(m_driver->seen.size(), 2);
    QCOMPARE(m_driver->seen.at(0).stopBox, QString());
    QCOMPARE(m_driver->seen.at(1).stopBox, QStringLiteral("このページでこれ以上ダイアログを表示しない"));
    QCOMPARE(m_driver->seen.at(1).title, QStringLiteral("www.twitch.tv の内容"));

    // Silenced: a question is answered "no" at once, a prompt as if cancelled.
    page()->runJavaScript(QStringLiteral("ask('confirm', 'really?'); ask('prompt', 'name?', 'x')"));
    ZTRY_COMPARE_WITH_TIMEOUT(answers(), QStringLiteral("[false,null]"), 20000);
    // Moving within the document is no navigation: still silenced. (Were a dialog to
    // show, it would be answered "yes".)
    m_driver->expect(DialogDriver::accept());
    page()->runJavaScript(QStringLiteral("location.hash = 'moved'; history.pushState({}, '', '?pushed');"
                                         "ask('confirm', 'after moving?')"));
    ZTRY_COMPARE_WITH_TIMEOUT(answers(), QStringLiteral("[false,null,false]"), 20000);
    QCOMPARE(page()->url().query(), QStringLiteral("pushed"));
    QCOMPARE(m_driver->seen.size(), 2);

    // Once the page navigates, it may ask again.
    screenshotIfAsked(QStringLiteral("dialogs-stopped"));
    page()->triggerAction(QWebEnginePage::Reload);
    ZTRY_COMPARE_WITH_TIMEOUT(
        evaluate(page(), QStringLiteral("document.readyState + JSON.stringify(window.answers)")).toString(),
        QStringLiteral("complete[]"), 20000);
    page()->runJavaScript(QStringLiteral("ask('confirm', 'again?')"));
    ZTRY_COMPARE_WITH_TIMEOUT(answers(), QStringLiteral("[true]"), 20000);
    QCOMPARE(m_driver->seen.size(), 3);
    QCOMPARE(m_driver->seen.at(2).stopBox, QString());
}

void TestPageDialogs::signIn()
{
    const QString realm = QStringLiteral("Zentrova <b>test</b>");
    const QString target = QStringLiteral("/_auth/") + QString::fromLatin1(QUrl::toPercentEncoding(realm)) +
        QStringLiteral("/signin-ok.html");
    m_driver->expect(DialogDriver::signIn(user, password));
    m_driver->shootFirstAs(QStringLiteral("signin"));
    m_window->browser->Navigate(site + target);
    ZTRY_COMPARE_WITH_TIMEOUT(m_driver->seen.size(), 1, 20000);
    ZTRY_COMPARE_WITH_TIMEOUT(
        evaluate(page(), QStringLiteral("document.readyState + document.title")).toString(),
        QStringLiteral("completesigned in"), 20000);

    const DialogDriver::Seen &seen = m_driver->seen.constFirst();
    QCOMPARE(seen.title, QStringLiteral("ログイン"));
    QCOMPARE(seen.text,
             QStringLiteral("www.twitch.tv にログインしてください。\n"
                            "サイトからのメッセージ: 「Zentrova <b>test</b>」"));
    QCOMPARE(seen.format, Qt::PlainText);
    QCOMPARE(seen.buttons, QStringList({QStringLiteral("ログイン"), QStringLiteral("キャンセル")}));
    QCOMPARE(seen.modality, Qt::WindowModal);
    QVERIFY(seen.ownWindowBlocked);
    QVERIFY(seen.otherWindowUsable);
}

void TestPageDialogs::signInCancelled()
{
    const QString target = QStringLiteral("/_auth/cancelled/signin-ok.html");
    // A wrong password is asked for again; cancel then shows the server's own page.
    m_driver->expect(DialogDriver::signIn(user, QStringLiteral("wrong")));
    m_driver->expect(DialogDriver::reject());
    m_window->browser->Navigate(site + target);
    ZTRY_COMPARE_WITH_TIMEOUT(m_driver->seen.size(), 2, 20000);
    ZTRY_COMPARE_WITH_TIMEOUT(
        evaluate(page(),
                 QStringLiteral("document.readyState + document.title + "
                                "(document.getElementById('refused') || {}).textContent"))
            .toString(),
        QStringLiteral("completesign-in refused401 sign-in refused"), 20000);
    QCOMPARE(m_driver->seen.at(1).text,
             QStringLiteral("www.twitch.tv にログインしてください。\n"
                            "サイトからのメッセージ: 「cancelled」"));
}

void TestPageDialogs::proxySignIn()
{
    // No proxy on loopback to ask: the engine's signal is sent as the engine sends it.
    loadFixture();
    m_driver->expect(DialogDriver::signIn(user, password));
    m_driver->expect(DialogDriver::reject());
    QAuthenticator accepted;
    Q_EMIT page()->proxyAuthenticationRequired(QUrl(site), &accepted, QStringLiteral("proxy.example:3128"));
    QCOMPARE(accepted.user(), user);
    QCOMPARE(accepted.password(), password);
    QAuthenticator cancelled;
    Q_EMIT page()->proxyAuthenticationRequired(QUrl(site), &cancelled, QStringLiteral("proxy.example:3128"));
    QVERIFY(cancelled.isNull());

    QCOMPARE(m_driver->seen.size(), 2);
    QCOMPARE(m_driver->seen.at(0).title, QStringLiteral("ログイン"));
    QCOMPARE(m_driver->seen.at(0).text,
             QStringLiteral("プロキシ proxy.example:3128 にログインしてください。"));
}

ZENTROVA_ENGINE_TEST_MAIN(TestPageDialogs)
#include "tst_pagedialogs.moc"
