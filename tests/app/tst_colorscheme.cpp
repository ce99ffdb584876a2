// The real program on a light or dark desktop, on X11 (with-display.sh) and on Wayland
// (with-sway.sh): its window and a page's prefers-color-scheme at start, as each desktop
// says dark (the portal on a private session bus, GTK's settings, KDE's colours, in a
// home of the test's own), and after the portal changes while it runs, both ways.
#include "desktopkeys.h"
#include "enginecolorscheme.h"
#include "fakeportal.h"
#include "faketwitch.h"
#include "privatesessionbus.h"
#include "programrun.h"
#include "xtool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <qtwebenginecoreglobal.h>

#include <memory>
#include <optional>

#ifndef ZENTROVA_BINARY
#error ZENTROVA_BINARY must name the built program
#endif

namespace {

constexpr int startTimeoutMs = 30000;
const QString schemePage = QStringLiteral("/_fixtures/color-scheme.html?/clips?filter=clips&range=all");

// Picks the environment start() builds; whether a portal runs, and what it says, is a separate
// column of the test data. KdeUnderLightPortal gets the same environment as Kde and is a value of
// its own only so that followsDesktop() can log the page's change there instead of checking it.
enum class Desktop { Portal, GtkSettings, GtkTheme, Kde, KdeUnderLightPortal };
enum class Looks { Light, Dark };

using DesktopKeys::onWayland;

// Makes the missing parent folders first, since each start gets a new, empty home. A short write
// counts as failure.
bool writeFile(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// Breeze Dark's colours as KDE's System Settings writes them.
const char kdeDark[] = "[Colors:Button]\nBackgroundNormal=49,54,59\nForegroundNormal=252,252,252\n\n"
                       "[Colors:Selection]\nBackgroundNormal=61,174,233\nForegroundNormal=252,252,252\n\n"
                       "[Colors:Tooltip]\nBackgroundNormal=49,54,59\nForegroundNormal=252,252,252\n\n"
                       "[Colors:View]\nBackgroundNormal=27,30,32\nForegroundNormal=252,252,252\n\n"
                       "[Colors:Window]\nBackgroundNormal=42,46,50\nForegroundNormal=252,252,252\n\n"
                       "[General]\nColorScheme=BreezeDark\n";

// The program's main window's top-left corner, inside its frame: the ID row's
// background. None while the window isn't on screen.
std::optional<QColor> windowCorner(qint64 pid)
{
    QImage image;
    if (onWayland()) {
        QProcess p;
        p.start(QStringLiteral("swaymsg"),
                {QStringLiteral("-r"), QStringLiteral("-t"), QStringLiteral("get_tree")});
        p.waitForFinished(10000);
        // A breadth-first walk of sway's tree: nodes are taken from the front and their children
        // added at the back. Output that isn't JSON gives one empty object, which matches nothing,
        // so the result is none.
        QList<QJsonObject> nodes {QJsonDocument::fromJson(p.readAllStandardOutput()).object()};
        // A negative x marks "not found" after the walk.
        QPoint origin(-1, -1);
        while (!nodes.isEmpty()) {
            const QJsonObject node = nodes.takeFirst();
            if (node.value(QStringLiteral("pid")).toInteger() == pid &&
                node.value(QStringLiteral("name")).toString() == QLatin1String("Zentrova")) {
                const QJsonObject rect = node.value(QStringLiteral("rect")).toObject();
                const QJsonObject inner = node.value(QStringLiteral("window_rect")).toObject();
                // window_rect is relative to the container's rect, so the sum is the corner of the
                // content inside sway's border. A rect at 100,50 with a window_rect at 2,24 gives
                // 102,74.
                origin = QPoint(
                    rect.value(QStringLiteral("x")).toInt() + inner.value(QStringLiteral("x")).toInt(),
                    rect.value(QStringLiteral("y")).toInt() + inner.value(QStringLiteral("y")).toInt());
                break;
            }
            for (const QString &key : {QStringLiteral("nodes"), QStringLiteral("floating_nodes")}) {
                for (const QJsonValue &child : node.value(key).toArray())
                    nodes << child.toObject();
            }
        }
        if (origin.x() < 0)
            return std::nullopt;
        // grim takes the region as "x,y WxH" and writes the PNG to standard output for "-", so no
        // file is needed.
        p.start(QStringLiteral("grim"),
                {QStringLiteral("-g"), QStringLiteral("%1,%2 8x8").arg(origin.x()).arg(origin.y()),
                 QStringLiteral("-")});
        p.waitForFinished(10000);
        image = QImage::fromData(p.readAllStandardOutput(), "PNG");
    } else {
        const QString ids =
            XTool::output(QStringLiteral("xdotool"),
                          {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                           QString::number(pid), QStringLiteral("--name"), QStringLiteral("^Zentrova$")});
        if (ids.isEmpty())
            return std::nullopt;
        // xdotool prints one decimal window ID a line; the first is used when several match.
        const WId id = ids.section(QLatin1Char('\n'), 0, 0).toULongLong();
        image = QGuiApplication::primaryScreen()->grabWindow(id, 0, 0, 8, 8).toImage();
    }
    // A failed grab or an undecodable PNG leaves a null image of width 0, which ends here as none,
    // so the caller's polling tries again.
    if (image.width() < 8 || image.height() < 8)
        return std::nullopt;
    // Three pixels in from the edges, well within the 8 by 8 grab.
    return image.pixelColor(3, 3);
}

// HSL lightness runs from 0 to 255 and is the mean of the largest and smallest channel. Breeze
// Dark's window colour 42,46,50 gives (50+42)/2 = 46, so Dark; white gives 255, so Light.
Looks looksOf(const QColor &color)
{
    return color.lightness() < 128 ? Looks::Dark : Looks::Light;
}

// The same words pageReport() returns, so the two can be compared directly.
const char *nameOf(Looks looks)
{
    return looks == Looks::Dark ? "dark" : "light";
}

} // namespace

Q_DECLARE_METATYPE(Desktop)
Q_DECLARE_METATYPE(Looks)

class TestColorScheme : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void followsDesktop_data();
    void followsDesktop();

private:
    // Starts the program in a home of its own for this desktop; the portal, when there
    // is one, is already on the bus.
    void start(Desktop desktop);
    void stop();
    bool windowLooks(Looks looks, QString *seen);
    // Opens the page that reports its prefers-color-scheme; true once it did.
    bool openSchemePage();
    // What the page reported at load, or at its nth change: "dark", "light", or empty
    // while it reported nothing.
    QString pageReport(const QString &when) const;

    // Members are destroyed in reverse order: the program ends before its run folder goes, and the
    // bus before this folder, which it was started with.
    QTemporaryDir m_dir;
    FakeTwitch m_site;
    PrivateSessionBus m_bus;
    // One start's folder, with the copied program and its home. Each start replaces it, so no
    // settings or profile carry over.
    std::unique_ptr<QTemporaryDir> m_run;
    QProcess m_program;
};

void TestColorScheme::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QString error;
    QVERIFY2(m_site.start(&error), qPrintable(error));
    QVERIFY2(m_bus.start(m_dir.path(), &error), qPrintable(error));
    // Tells from the log which way followsDesktop() checks the page after a change: in the running
    // program, or after another start.
    qInfo("engine: Chromium %s, %s", qWebEngineChromiumVersion(),
          EngineColorScheme::followsQt(qWebEngineChromiumVersion()) ? "follows Qt's colour scheme"
                                                                    : "takes the scheme at start");
}

// QTest calls this after each data row, also when a check ended the row early, so no program runs
// on into the next.
void TestColorScheme::cleanup()
{
    stop();
}

void TestColorScheme::start(Desktop desktop)
{
    // Must come before m_run is replaced: that deletes the folder the previous program runs from.
    // followsDesktop() gets here with the program still running when it starts it a second time.
    stop();
    m_run = std::make_unique<QTemporaryDir>();
    QVERIFY(m_run->isValid());
    const QString binary = ProgramRun::copyInto(m_run->path(), QStringLiteral(ZENTROVA_BINARY));
    QVERIFY(!binary.isEmpty());
    const QString home = m_run->filePath(QStringLiteral("home"));
    QProcessEnvironment env = ProgramRun::environment(home, QString::fromUtf8(m_site.chromiumFlags()));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
    // Whatever desktop the tests themselves run on must not decide the look: an inherited
    // GTK_THEME could turn a light row dark. The switch below puts back only what the chosen
    // desktop needs.
    for (const QString &name : {QStringLiteral("GTK_THEME"), QStringLiteral("QT_QPA_PLATFORMTHEME"),
                                QStringLiteral("QT_STYLE_OVERRIDE"), QStringLiteral("KDE_SESSION_VERSION"),
                                QStringLiteral("KDE_FULL_SESSION"), QStringLiteral("XDG_CURRENT_DESKTOP")})
        env.remove(name);
    switch (desktop) {
    // Nothing is added: the portal alone speaks for the look, and the row without one expects
    // light.
    case Desktop::Portal:
        break;
    case Desktop::GtkSettings:
        env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));
        QVERIFY(writeFile(home + QStringLiteral("/config/gtk-3.0/settings.ini"),
                          "[Settings]\ngtk-application-prefer-dark-theme=1\n"));
        break;
    case Desktop::GtkTheme:
        env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));
        env.insert(QStringLiteral("GTK_THEME"), QStringLiteral("Adwaita:dark"));
        break;
    case Desktop::Kde:
    case Desktop::KdeUnderLightPortal:
        env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("KDE"));
        env.insert(QStringLiteral("KDE_SESSION_VERSION"), QStringLiteral("5"));
        env.insert(QStringLiteral("KDE_FULL_SESSION"), QStringLiteral("true"));
        QVERIFY(writeFile(home + QStringLiteral("/config/kdeglobals"), kdeDark));
        break;
    }
    // After stop(), so the old program can add no more requests, and before the new start.
    // Otherwise the first start's "/" and "/_scheme/load" would satisfy the waits of the second at
    // once.
    m_site.clear();
    m_program.setProcessEnvironment(env);
    m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_program.setStandardOutputFile(QProcess::nullDevice());
    m_program.start(binary, {});
    QVERIFY(m_program.waitForStarted(10000));
    QVERIFY2(m_site.waitForTarget(QStringLiteral("/"), startTimeoutMs),
             "the program's first page never loaded");
}

// Kills rather than closes: nothing the program would save on the way out is needed, as its home
// is thrown away. Does nothing when no program runs, so start() and cleanup() can both call it.
void TestColorScheme::stop()
{
    if (m_program.state() != QProcess::NotRunning) {
        m_program.kill();
        m_program.waitForFinished(10000);
    }
}

// Polls until the window's corner has the wanted look. *seen is set on success and on timeout
// alike, to the last colour sampled, such as "#2a2e32" for 42,46,50, or to "no window", for the
// failure message.
bool TestColorScheme::windowLooks(Looks looks, QString *seen)
{
    std::optional<QColor> corner;
    const bool ok = QTest::qWaitFor(
        [&] {
            corner = windowCorner(m_program.processId());
            return corner && looksOf(*corner) == looks;
        },
        startTimeoutMs);
    *seen = corner ? corner->name() : QStringLiteral("no window");
    return ok;
}

bool TestColorScheme::openSchemePage()
{
    // Typed into the ID box as an ID; typed again should the keys come before the window
    // takes them.
    return QTest::qWaitFor(
        [&] {
            DesktopKeys::press({QStringLiteral("ctrl+l")});
            // The program appends its clips path to an ID; the closing "?" turns that into the
            // query, so the page's own path stays /_fixtures/color-scheme.html.
            DesktopKeys::type(QStringLiteral("_fixtures/color-scheme.html?"));
            DesktopKeys::press({QStringLiteral("Return")});
            // Each round waits up to 5 seconds for the report before typing again, which makes
            // about six tries within the 30 seconds.
            return QTest::qWaitFor([&] { return !pageReport(QStringLiteral("load")).isEmpty(); }, 5000);
        },
        startTimeoutMs);
}

// The page reports by requesting an address from the fake site, so a dark first change arrives as
// "/_scheme/change1?dark=1" and gives "dark" for "change1". This only looks at the requests so
// far; callers that need to wait poll it.
QString TestColorScheme::pageReport(const QString &when) const
{
    const QString target = QStringLiteral("/_scheme/") + when;
    for (Looks looks : {Looks::Light, Looks::Dark}) {
        if (m_site.hasTarget(target +
                             (looks == Looks::Dark ? QStringLiteral("?dark=1") : QStringLiteral("?dark=0"))))
            return QLatin1String(nameOf(looks));
    }
    return QString();
}

void TestColorScheme::followsDesktop_data()
{
    QTest::addColumn<Desktop>("desktop");
    // The portal's color-scheme (0 none, 1 dark, 2 light), -1 for no portal at all.
    QTest::addColumn<int>("portal");
    // Expected of both the window and the page.
    QTest::addColumn<Looks>("atStart");
    // What the portal changes to while the program runs, -1 for no change.
    QTest::addColumn<int>("then");
    QTest::addColumn<Looks>("after");
    QTest::newRow("a light desktop, no portal")
        << Desktop::Portal << -1 << Looks::Light << -1 << Looks::Light;
    QTest::newRow("a light desktop, portal: no preference")
        << Desktop::Portal << 0 << Looks::Light << -1 << Looks::Light;
    QTest::newRow("portal: dark, then light") << Desktop::Portal << 1 << Looks::Dark << 2 << Looks::Light;
    QTest::newRow("portal: light, then dark") << Desktop::Portal << 2 << Looks::Light << 1 << Looks::Dark;
    QTest::newRow("portal: no preference, then dark")
        << Desktop::Portal << 0 << Looks::Light << 1 << Looks::Dark;
    QTest::newRow("GTK: prefer-dark in settings.ini")
        << Desktop::GtkSettings << -1 << Looks::Dark << -1 << Looks::Dark;
    QTest::newRow("GTK: GTK_THEME=Adwaita:dark")
        << Desktop::GtkTheme << -1 << Looks::Dark << -1 << Looks::Dark;
    QTest::newRow("KDE: a dark colour scheme") << Desktop::Kde << -1 << Looks::Dark << -1 << Looks::Dark;
    // No preference leaves KDE's dark colours in force at the start; an explicit light from the
    // portal then overrides them for the window.
    QTest::newRow("KDE: dark colours, portal: no preference, then light")
        << Desktop::KdeUnderLightPortal << 0 << Looks::Dark << 2 << Looks::Light;
}

void TestColorScheme::followsDesktop()
{
    QFETCH(Desktop, desktop);
    QFETCH(int, portal);
    QFETCH(Looks, atStart);
    QFETCH(int, then);
    QFETCH(Looks, after);

    // Held for the whole row, so a second start still finds the portal with its changed value. It
    // is up before the program, which asks for the scheme as it starts.
    std::unique_ptr<FakePortal> fakePortal;
    if (portal >= 0) {
        fakePortal = std::make_unique<FakePortal>();
        QString error;
        QVERIFY2(fakePortal->start(m_bus.address(), uint(portal), FakePortal::ReadReply::Variant, &error),
                 qPrintable(error));
    }
    start(desktop);
    QString seen;
    QVERIFY2(
        windowLooks(atStart, &seen),
        qPrintable(
            QStringLiteral("the window at start: %1, wanted %2").arg(seen, QLatin1String(nameOf(atStart)))));
    QVERIFY2(openSchemePage(), "the page never reported its colour scheme");
    QCOMPARE(pageReport(QStringLiteral("load")), QLatin1String(nameOf(atStart)));
    // Rows without a change end here. A row with one must also have a portal of 0 or more, since
    // fakePortal is null otherwise and is used next.
    if (then < 0)
        return;

    fakePortal->setColorScheme(uint(then));
    QVERIFY2(windowLooks(after, &seen),
             qPrintable(QStringLiteral("the window after the change: %1, wanted %2")
                            .arg(seen, QLatin1String(nameOf(after)))));
    if (EngineColorScheme::followsQt(qWebEngineChromiumVersion())) {
        // Such engines take the scheme from Qt's platform theme. Qt's KDE theme takes it
        // from KDE's colours alone, and a portal that disagrees with them reaches the
        // window only: what the page saw by the time the window turned is logged.
        if (desktop == Desktop::KdeUnderLightPortal) {
            qInfo("the page after the portal's change under KDE's colours: %s",
                  qPrintable(pageReport(QStringLiteral("change1"))));
            return;
        }
        // The window having turned doesn't mean the page has reported yet, so its first change
        // gets a wait of its own.
        const bool settled =
            QTest::qWaitFor([&] { return !pageReport(QStringLiteral("change1")).isEmpty(); }, startTimeoutMs);
        QVERIFY2(settled, "the page never saw the portal's change");
        QCOMPARE(pageReport(QStringLiteral("change1")), QLatin1String(nameOf(after)));
        return;
    }
    // This engine takes the scheme at start only: the next start has it.
    start(desktop);
    // The home is new but the portal still holds the changed value, so both window and page must
    // now start with it.
    QVERIFY2(windowLooks(after, &seen), qPrintable(seen));
    QVERIFY2(openSchemePage(), "the page never reported its colour scheme after the next start");
    QCOMPARE(pageReport(QStringLiteral("load")), QLatin1String(nameOf(after)));
}

// Needs a GUI application, not a guiless one: on X11 windowCorner() grabs through
// QGuiApplication's primary screen.
QTEST_MAIN(TestColorScheme)
#include "tst_colorscheme.moc"
