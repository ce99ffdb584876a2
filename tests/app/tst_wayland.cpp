// The real program on Qt's wayland platform, in a private headless sway
// (tests/support/with-sway.sh), against a fake Twitch on loopback. Wayland tells a
// client nothing of where its window is, so the stored position must survive a session.
#include "faketwitch.h"
#include "inifile.h"
#include "programrun.h"
#include "settingspath.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSize>
#include <QTest>

#include <functional>
#include <unistd.h>

#ifndef ZENTROVA_BINARY
#error ZENTROVA_BINARY must name the built program
#endif

namespace {

const QString popupTitle = QStringLiteral("fake twitch /popup/keys");

// A window as sway shows it: content is the client's own area, without sway's border;
// asked is the size the window asked for when it was first shown.
struct SwayWindow {
    qint64 conId = 0;
    QString title;
    QSize content;
    QSize asked;
    bool fullscreen = false;
};

QSize sizeOf(const QJsonValue &rect)
{
    return QSize(rect[QStringLiteral("width")].toInt(), rect[QStringLiteral("height")].toInt());
}

void collectWindows(const QJsonObject &node, qint64 pid, QList<SwayWindow> *out)
{
    if (node.value(QStringLiteral("pid")).toInteger() == pid) {
        SwayWindow window;
        window.conId = node.value(QStringLiteral("id")).toInteger();
        window.title = node.value(QStringLiteral("name")).toString();
        window.content = sizeOf(node.value(QStringLiteral("window_rect")));
        window.asked = sizeOf(node.value(QStringLiteral("geometry")));
        window.fullscreen = node.value(QStringLiteral("fullscreen_mode")).toInt() != 0;
        out->append(window);
    }
    for (const QString &key : {QStringLiteral("nodes"), QStringLiteral("floating_nodes")}) {
        for (const QJsonValue &child : node.value(key).toArray())
            collectWindows(child.toObject(), pid, out);
    }
}

QList<SwayWindow> swayWindows(qint64 pid)
{
    QProcess p;
    p.start(QStringLiteral("swaymsg"),
            {QStringLiteral("-r"), QStringLiteral("-t"), QStringLiteral("get_tree")});
    p.waitForFinished(10000);
    QList<SwayWindow> found;
    collectWindows(QJsonDocument::fromJson(p.readAllStandardOutput()).object(), pid, &found);
    return found;
}

SwayWindow windowTitled(qint64 pid, const QString &title)
{
    for (const SwayWindow &w : swayWindows(pid)) {
        if (w.title == title)
            return w;
    }
    return {};
}

bool sway(const QString &command)
{
    QProcess p;
    p.start(QStringLiteral("swaymsg"), {command});
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Each wtype run brings its own virtual keyboard; should its first key ever be lost
// on the way, a harmless Shift goes first.
void typeKeys(const QStringList &keys)
{
    QProcess p;
    p.start(QStringLiteral("wtype"), QStringList {QStringLiteral("-k"), QStringLiteral("Shift_L")} + keys);
    p.waitForFinished(20000);
}

// Presses keys until the condition holds: a key that comes before the page is ready
// for it is lost.
bool pressUntil(const QStringList &keys, const std::function<bool()> &done)
{
    return QTest::qWaitFor(
        [&] {
            typeKeys(keys);
            return QTest::qWaitFor(done, 3000);
        },
        30000);
}

} // namespace

class TestWayland : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void sessionKeepsStoredPosition();
    void absentPositionStaysAbsent();

private:
    void start(const QByteArray &settings);
    SwayWindow waitForMainWindow();
    void closeAndWait();
    QString storedValue(const QString &key) const;

    FakeTwitch m_site;
    ProgramRun::Copy m_copy;
    QProcess m_program;
};

void TestWayland::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || qEnvironmentVariableIsEmpty("SWAYSOCK"))
        QFAIL("no sway to run in: start this test through tests/support/with-sway.sh");
    QString error;
    QVERIFY2(m_site.start(&error), qPrintable(error));
}

void TestWayland::init()
{
    // The settings file lives beside the executable: each test runs its own copy.
    QVERIFY(m_copy.make(QStringLiteral(ZENTROVA_BINARY)));
    m_site.clear();
}

void TestWayland::cleanup()
{
    ProgramRun::kill(&m_program);
}

void TestWayland::start(const QByteArray &settings)
{
    QFile file(settingsPathFor(m_copy.binary()));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(settings);
    file.close();

    QProcessEnvironment env = m_copy.environment(QString::fromUtf8(m_site.chromiumFlags()));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    QVERIFY(m_copy.start(&m_program, env));
}

SwayWindow TestWayland::waitForMainWindow()
{
    SwayWindow main;
    (void)QTest::qWaitFor(
        [&] {
            main = windowTitled(m_program.processId(), QStringLiteral("Zentrova"));
            return main.conId != 0;
        },
        20000);
    return main;
}

void TestWayland::closeAndWait()
{
    // As the compositor's own close key sends it.
    QVERIFY(sway(QStringLiteral("[pid=%1] kill").arg(m_program.processId())));
    ProgramRun::verifyEndsCleanly(&m_program);
}

QString TestWayland::storedValue(const QString &key) const
{
    IniFile file(settingsPathFor(m_copy.binary()));
    QString error;
    if (!file.load(&error))
        qWarning("%s", qPrintable(error));
    return file.document().readString(QStringLiteral("Form"), key, QStringLiteral("(none)"));
}

// A session of a user on a Wayland desktop: an ID, a page's window, fullscreen and back.
void TestWayland::sessionKeepsStoredPosition()
{
    start("[Form]\r\nTop=123\r\nLeft=234\r\nWidth=900\r\nHeight=600\r\n");
    QVERIFY(m_site.waitForTarget(QStringLiteral("/")));
    const qint64 pid = m_program.processId();
    const auto mainWindow = [pid] { return windowTitled(pid, QStringLiteral("Zentrova")); };
    QVERIFY(waitForMainWindow().conId != 0);
    // It asks for the stored size; sway then tiles it over the whole screen.
    QCOMPARE(mainWindow().asked, QSize(900, 600));
    QSize whole;
    QVERIFY(QTest::qWaitFor(
        [&] {
            whole = mainWindow().content;
            return whole.width() > 900 && whole.height() > 600;
        },
        10000));

    // A fixture page as an ID: the query mark keeps the clips path out of its name.
    typeKeys({QStringLiteral("-d"), QStringLiteral("20"), QStringLiteral("_fixtures/keys-windows.html?"),
              QStringLiteral("-k"), QStringLiteral("Return")});
    QVERIFY(
        m_site.waitForTarget(QStringLiteral("/_fixtures/keys-windows.html?/clips?filter=clips&range=all")));

    // Tab past Open and Back into the page, whose w opens a window.
    typeKeys({QStringLiteral("-k"), QStringLiteral("Tab"), QStringLiteral("-k"), QStringLiteral("Tab"),
              QStringLiteral("-k"), QStringLiteral("Tab")});
    QVERIFY(pressUntil({QStringLiteral("-k"), QStringLiteral("w")},
                       [&] { return m_site.hasTarget(QStringLiteral("/popup/keys")); }));
    SwayWindow popup;
    QVERIFY(QTest::qWaitFor(
        [&] {
            popup = windowTitled(pid, popupTitle);
            return popup.conId != 0;
        },
        20000));
    // Closed through the compositor, as a user closes it; the main window stays and
    // gets its whole tile back.
    QVERIFY(sway(QStringLiteral("[con_id=%1] kill").arg(popup.conId)));
    QTRY_COMPARE_WITH_TIMEOUT(windowTitled(pid, popupTitle).conId, 0, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(mainWindow().content, whole, 10000);
    QCOMPARE(m_program.state(), QProcess::Running);

    // The page's f asks for fullscreen; Escape gives the window back as it was.
    QVERIFY(sway(QStringLiteral("[con_id=%1] focus").arg(mainWindow().conId)));
    QVERIFY(pressUntil({QStringLiteral("-k"), QStringLiteral("f")}, [&] { return mainWindow().fullscreen; }));
    SwayWindow after;
    const bool back = pressUntil({QStringLiteral("-k"), QStringLiteral("Escape")}, [&] {
        after = mainWindow();
        return !after.fullscreen && after.content == whole;
    });
    QVERIFY2(back,
             qPrintable(QStringLiteral("fullscreen %1, %2x%3 (before %4x%5)")
                            .arg(after.fullscreen)
                            .arg(after.content.width())
                            .arg(after.content.height())
                            .arg(whole.width())
                            .arg(whole.height())));

    closeAndWait();
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(storedValue(QStringLiteral("Top")), QStringLiteral("123"));
    QCOMPARE(storedValue(QStringLiteral("Left")), QStringLiteral("234"));
    QCOMPARE(storedValue(QStringLiteral("Width")), QString::number(whole.width()));
    QCOMPARE(storedValue(QStringLiteral("Height")), QString::number(whole.height()));
}

// With nothing stored, nothing made up is stored either.
void TestWayland::absentPositionStaysAbsent()
{
    start("[Form]\r\nWidth=900\r\nHeight=600\r\n");
    QVERIFY(m_site.waitForTarget(QStringLiteral("/")));
    QVERIFY(waitForMainWindow().conId != 0);
    // Tiled: the size sway gave it is what counts.
    SwayWindow main;
    QVERIFY(QTest::qWaitFor(
        [&] {
            main = windowTitled(m_program.processId(), QStringLiteral("Zentrova"));
            return main.content.width() > 900 && main.content.height() > 600;
        },
        10000));
    closeAndWait();
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(storedValue(QStringLiteral("Top")), QStringLiteral("(none)"));
    QCOMPARE(storedValue(QStringLiteral("Left")), QStringLiteral("(none)"));
    QCOMPARE(storedValue(QStringLiteral("Width")), QString::number(main.content.width()));
    QCOMPARE(storedValue(QStringLiteral("Height")), QString::number(main.content.height()));
}

QTEST_GUILESS_MAIN(TestWayland)
#include "tst_wayland.moc"
