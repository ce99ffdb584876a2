// The real program, started as a user would, on a private X server with a window
// manager, against a fake Twitch on loopback.
#include "faketwitch.h"
#include "formsettings.h"
#include "inifile.h"
#include "processreaper.h"
#include "processtable.h"
#include "processtree.h"
#include "programrun.h"
#include "settingspath.h"
#include "xtool.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <algorithm>
#include <csignal>

#ifndef ZENTROVA_BINARY
#error ZENTROVA_BINARY must name the built program
#endif

namespace {

// Every process below pid, the engine's helpers included.
QList<qint64> descendants(qint64 pid)
{
    return ProcessTree::descendantsOf(pid);
}

// The engine's renderers: the zygote processes are the program's children, and the
// renderers are forked from them, with the zygote's command line.
QList<qint64> renderers(qint64 pid)
{
    QList<qint64> found;
    for (qint64 child : descendants(pid)) {
        const std::optional<ProcessTable::Entry> entry = ProcessTable::read(child);
        if (entry && entry->parent != pid)
            found << child;
    }
    return found;
}

char processState(qint64 pid)
{
    const std::optional<ProcessTable::Entry> entry = ProcessTable::read(pid);
    return entry ? entry->state : 0;
}

bool alive(qint64 pid)
{
    return ProcessReaper::isRunning(pid);
}

// The engine's helpers may take a moment to be reaped once the program has gone.
bool allEnded(const QList<qint64> &pids)
{
    return QTest::qWaitFor(
        [&] { return std::none_of(pids.begin(), pids.end(), [](qint64 pid) { return alive(pid); }); }, 500);
}

struct Bounds {
    int top, left, width, height;
    QString history;
    bool operator==(const Bounds &o) const
    {
        return top == o.top && left == o.left && width == o.width && height == o.height &&
            history == o.history;
    }
};

} // namespace

class TestProgram : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void startsOnHomeAndClosesCleanly();
    void settingsSurviveRestarts();
    void loginSurvivesRestart();
    void stoppedRendererIsEnded();
    void pageWindowsCloseWithTheProgram();

private:
    void start();
    QString waitForWindow();
    void closeAndWait();
    void startOnHomeAndClose();
    Bounds stored() const;

    FakeTwitch m_site;
    ProgramRun::Copy m_copy;
    QProcess m_program;
};

void TestProgram::initTestCase()
{
    QString error;
    QVERIFY2(m_site.start(&error), qPrintable(error));
}

void TestProgram::init()
{
    // The settings file lives beside the executable: each test runs its own copy.
    QVERIFY(m_copy.make(QStringLiteral(ZENTROVA_BINARY)));
    m_site.clear();
}

void TestProgram::cleanup()
{
    ProgramRun::kill(&m_program);
}

void TestProgram::start()
{
    QVERIFY(m_copy.start(&m_program, m_copy.environment(QString::fromUtf8(m_site.chromiumFlags()))));
}

QString TestProgram::waitForWindow()
{
    QString id;
    const bool found = QTest::qWaitFor(
        [&] {
            // Managed: close requests go through the window manager.
            id = XTool::managedWindows(m_program.processId()).value(0);
            return !id.isEmpty();
        },
        20000);
    return found ? id : QString();
}

void TestProgram::closeAndWait()
{
    // A close request as the window manager's close button sends it.
    QVERIFY(XTool::succeeds(QStringLiteral("wmctrl"), {QStringLiteral("-c"), QStringLiteral("Zentrova")}));
    ProgramRun::verifyEndsCleanly(&m_program);
}

// One plain run: the program starts, shows the home page and is closed again.
void TestProgram::startOnHomeAndClose()
{
    start();
    QVERIFY(m_site.waitForTarget(QStringLiteral("/")));
    QVERIFY(!waitForWindow().isEmpty());
    // The engine asks for a page's icon once the page is in: the home page, with the
    // cookie its answer set, has arrived before the close.
    QVERIFY2(m_site.waitForTarget(QStringLiteral("/favicon.ico")), "the home page never finished loading");
    closeAndWait();
}

Bounds TestProgram::stored() const
{
    IniFile file(settingsPathFor(m_copy.binary()));
    QString error;
    if (!file.load(&error))
        qWarning("%s", qPrintable(error));
    // The bounds as the next run reads them; the history as the file has it.
    FormSettings settings;
    if (!loadFormSettings(file.fileName(), &settings, &error))
        qWarning("%s", qPrintable(error));
    const StoredBounds &b = settings.bounds;
    return {b.top.value_or(-1), b.left.value_or(-1), b.width.value_or(-1), b.height.value_or(-1),
            file.document().readString(QStringLiteral("Items"), QStringLiteral("Name"),
                                       QStringLiteral("(none)"))};
}

void TestProgram::startsOnHomeAndClosesCleanly()
{
    start();
    QVERIFY(m_site.waitForTarget(QStringLiteral("/")));
    QVERIFY(!waitForWindow().isEmpty());

    QList<qint64> tree;
    QVERIFY(QTest::qWaitFor(
        [&] {
            tree = descendants(m_program.processId());
            return tree.size() >= 2;
        },
        10000));

    closeAndWait();
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(allEnded(tree), "an engine process outlived the program");
}

void TestProgram::settingsSurviveRestarts()
{
    start();
    QVERIFY(m_site.waitForTarget(QStringLiteral("/")));
    const QString window = waitForWindow();
    QVERIFY(!window.isEmpty());
    XTool::output(QStringLiteral("xdotool"),
                  {QStringLiteral("windowsize"), window, QStringLiteral("901"), QStringLiteral("577")});
    XTool::output(QStringLiteral("xdotool"),
                  {QStringLiteral("windowmove"), window, QStringLiteral("123"), QStringLiteral("87")});
    XTool::output(QStringLiteral("xdotool"),
                  {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    // The X server has the window at its new size: the program has been told before any
    // key, and before the close request that makes it save.
    QVERIFY(QTest::qWaitFor(
        [&] {
            return XTool::output(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), window})
                .contains(QLatin1String("Geometry: 901x577"));
        },
        10000));
    XTool::output(
        QStringLiteral("xdotool"),
        {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("alpha")});
    XTool::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    QVERIFY(m_site.waitForTarget(QStringLiteral("/alpha/clips?filter=clips&range=all")));
    closeAndWait();
    if (QTest::currentTestFailed())
        return;

    const Bounds first = stored();
    QCOMPARE(first.history, QStringLiteral("alpha,"));
    QVERIFY2(first.width > 901 && first.width < 960, qPrintable(QString::number(first.width)));
    QVERIFY2(first.height > 577 && first.height < 660, qPrintable(QString::number(first.height)));

    for (int cycle = 2; cycle <= 3; ++cycle) {
        startOnHomeAndClose();
        if (QTest::currentTestFailed())
            return;
        const Bounds again = stored();
        QVERIFY2(again == first,
                 qPrintable(QStringLiteral("cycle %1: %2,%3 %4x%5 [%6] vs %7,%8 %9x%10")
                                .arg(cycle)
                                .arg(again.left)
                                .arg(again.top)
                                .arg(again.width)
                                .arg(again.height)
                                .arg(again.history)
                                .arg(first.left)
                                .arg(first.top)
                                .arg(first.width)
                                .arg(first.height)));
        m_site.clear();
    }
}

void TestProgram::loginSurvivesRestart()
{
    // The site sets a lasting cookie on the first visit; the next run must send it.
    startOnHomeAndClose();
    if (QTest::currentTestFailed())
        return;
    QVERIFY(m_site.requests().first().target() == QLatin1String("/"));
    QVERIFY2(m_site.requests().first().cookie.isEmpty(), qPrintable(m_site.requests().first().cookie));

    m_site.clear();
    start();
    QVERIFY(m_site.waitForTarget(QStringLiteral("/")));
    const auto requests = m_site.requests();
    const auto home = std::find_if(requests.cbegin(), requests.cend(), [](const FakeTwitch::Request &r) {
        return r.target() == QLatin1String("/");
    });
    QVERIFY(home != requests.cend());
    QVERIFY2(home->cookie.contains(QStringLiteral("fake_login=1")), qPrintable(home->cookie));
    QVERIFY(!waitForWindow().isEmpty());
    closeAndWait();
}

// A renderer that no longer answers (stopped here) must not keep the program from
// ending: it waits for the renderer a while, then ends it, saves, and leaves nothing
// behind. How long the close takes is bench/bench.py's to measure.
void TestProgram::stoppedRendererIsEnded()
{
    start();
    QVERIFY(m_site.waitForTarget(QStringLiteral("/")));
    QVERIFY(!waitForWindow().isEmpty());
    QList<qint64> stopped;
    QVERIFY(QTest::qWaitFor(
        [&] {
            stopped = renderers(m_program.processId());
            return !stopped.isEmpty();
        },
        10000));
    const QList<qint64> tree = descendants(m_program.processId());
    for (qint64 pid : stopped)
        QCOMPARE(::kill(pid_t(pid), SIGSTOP), 0);
    for (qint64 pid : stopped)
        QTRY_COMPARE(processState(pid), 'T');

    closeAndWait();
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(allEnded(tree), "an engine process outlived the program");
    // The close saved as every close does: the window's bounds are in the new settings file.
    QVERIFY2(stored().width > 0, "the program did not save its settings on the close");
}

void TestProgram::pageWindowsCloseWithTheProgram()
{
    start();
    QVERIFY(m_site.waitForTarget(QStringLiteral("/")));
    const QString window = waitForWindow();
    QVERIFY(!window.isEmpty());
    XTool::output(QStringLiteral("xdotool"),
                  {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    // A fixture page as an ID: the query mark keeps the clips path out of its name.
    XTool::output(QStringLiteral("xdotool"),
                  {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"),
                   QStringLiteral("_fixtures/newwindows-cover.html?")});
    XTool::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    QVERIFY(m_site.waitForTarget(
        QStringLiteral("/_fixtures/newwindows-cover.html?/clips?filter=clips&range=all")));

    // The whole page is one target=_blank link; a click that comes before the page
    // has drawn is lost, so click until the new window's page is asked for.
    const QString popupTarget = QStringLiteral("/popup/cover");
    QVERIFY(QTest::qWaitFor(
        [&] {
            XTool::output(QStringLiteral("xdotool"),
                          {QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                           QStringLiteral("300"), QStringLiteral("300"), QStringLiteral("click"),
                           QStringLiteral("1")});
            return m_site.waitForTarget(popupTarget, 2000);
        },
        20000));
    // --all: the program's window with that title; without it xdotool takes a window
    // of the program or one with that title, and the main window answered first.
    QString popup;
    QVERIFY(QTest::qWaitFor(
        [&] {
            popup = XTool::output(QStringLiteral("xdotool"),
                                  {QStringLiteral("search"), QStringLiteral("--all"),
                                   QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                   QString::number(m_program.processId()), QStringLiteral("--name"),
                                   QStringLiteral("^fake twitch /popup/cover$")});
            return !popup.isEmpty();
        },
        20000));
    // The program's icon, as the main window has it.
    // As numbers: xprop draws an icon as a picture of its alpha alone otherwise.
    const auto iconOf = [](const QString &id) {
        return XTool::output(QStringLiteral("xprop"),
                             {QStringLiteral("-id"), id, QStringLiteral("-f"), QStringLiteral("_NET_WM_ICON"),
                              QStringLiteral("32c"), QStringLiteral("_NET_WM_ICON")});
    };
    const QString icon = iconOf(popup);
    const QString mainIcon = iconOf(window);
    QVERIFY2(icon.size() > 1000, qPrintable(icon.left(200)));
    // Every size and every pixel the same; the dumps are too long for QCOMPARE's message.
    QVERIFY2(icon.section(QLatin1Char('='), 1) == mainIcon.section(QLatin1Char('='), 1),
             qPrintable(
                 QStringLiteral("the page window's icon (%1 characters) differs from the main window's (%2)")
                     .arg(icon.size())
                     .arg(mainIcon.size())));
    const QList<qint64> tree = descendants(m_program.processId());

    closeAndWait();
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(allEnded(tree), "an engine process outlived the program");
    // Only the main window's ID row counts: the fixture's ID and nothing from the other window.
    QCOMPARE(stored().history, QStringLiteral("_fixtures/newwindows-cover.html?,"));
}

QTEST_GUILESS_MAIN(TestProgram)
#include "tst_program.moc"
