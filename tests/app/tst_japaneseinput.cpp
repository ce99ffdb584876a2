// Japanese typed into the real program through a real input method: fcitx5 with Anthy
// in hiragana, on a private session bus, as a desktop runs it. Romaji typed into the ID
// box and into a page's field must arrive as kana, and the Return that commits them
// must neither open a channel nor reach the page. Each row starts the program with the
// QT_IM_MODULE a desktop may give it, with or without a plugin of that name. Runs on a
// private X server (tests/support/with-display.sh) and beside a private sway
// (with-sway.sh); keys come from xdotool or wtype, as from a keyboard.
#include "desktopkeys.h"
#include "faketwitch.h"
#include "privatesessionbus.h"
#include "programrun.h"
#include "xtool.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

#ifndef ZENTROVA_BINARY
#error ZENTROVA_BINARY must name the built program
#endif

namespace {

constexpr int startTimeoutMs = 30000;
const QString kana = QStringLiteral(u"にほん");

// fcitx5 with Anthy as the only input method beside the plain keyboard, on from the
// start, with no lone-Shift switch (wtype sends a Shift first), and no X11 addon: the
// program talks to it over the bus.
const char fcitx5Profile[] = "[Groups/0]\nName=Default\nDefault Layout=us\nDefaultIM=anthy\n\n"
                             "[Groups/0/Items/0]\nName=keyboard-us\nLayout=\n\n"
                             "[Groups/0/Items/1]\nName=anthy\nLayout=\n\n"
                             "[GroupOrder]\n0=Default\n";
const char fcitx5Config[] = "[Hotkey/AltTriggerKeys]\n0=\n\n[Behavior]\nActiveByDefault=True\n";

bool writeFile(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

using DesktopKeys::onWayland;

// A private session bus and fcitx5 on it, with a home of their own.
class InputMethod
{
public:
    ~InputMethod() { stop(); }

    bool start(const QString &folder, QString *error)
    {
        const QString home = folder + QStringLiteral("/home");
        if (!writeFile(home + QStringLiteral("/config/fcitx5/profile"), fcitx5Profile) ||
            !writeFile(home + QStringLiteral("/config/fcitx5/config"), fcitx5Config)) {
            *error = QStringLiteral("could not write fcitx5's configuration");
            return false;
        }
        if (!m_bus.start(folder, error))
            return false;
        m_address = m_bus.address();

        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
        m_fcitx5.setProcessEnvironment(env);
        m_fcitx5.setStandardOutputFile(folder + QStringLiteral("/fcitx5.log"));
        m_fcitx5.setStandardErrorFile(folder + QStringLiteral("/fcitx5.log"), QIODevice::Append);
        // On Wayland it is also the compositor's input method, as on a desktop: Qt 6.7
        // and later reach it that way when no module is named.
        QString addons = QStringLiteral("keyboard,anthy,dbus,dbusfrontend,ibusfrontend");
        if (onWayland())
            addons += QStringLiteral(",wayland,waylandim");
        m_fcitx5.start(QStringLiteral("fcitx5"),
                       {QStringLiteral("--disable=all"), QStringLiteral("--enable=") + addons});
        QDBusConnection bus = QDBusConnection::connectToBus(m_address, QStringLiteral("tst_japaneseinput"));
        const bool up = QTest::qWaitFor(
            [&] {
                return m_fcitx5.state() == QProcess::NotRunning ||
                    (bus.isConnected() &&
                     bus.interface()->isServiceRegistered(QStringLiteral("org.fcitx.Fcitx5")));
            },
            startTimeoutMs);
        if (!up || m_fcitx5.state() == QProcess::NotRunning) {
            QFile log(folder + QStringLiteral("/fcitx5.log"));
            *error = QStringLiteral("fcitx5 did not come up on the bus: ") +
                (log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString());
            return false;
        }
        return true;
    }

    void stop()
    {
        if (m_fcitx5.state() != QProcess::NotRunning) {
            m_fcitx5.terminate();
            if (!m_fcitx5.waitForFinished(5000)) {
                m_fcitx5.kill();
                m_fcitx5.waitForFinished(5000);
            }
        }
        m_bus.stop();
        QDBusConnection::disconnectFromBus(QStringLiteral("tst_japaneseinput"));
    }

    QString busAddress() const { return m_address; }

    // The caller's environment on this bus.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
        return env;
    }

    // fcitx5-remote: with no argument, the state of the input context that has the
    // focus ("0" none, "1" off, "2" on); -o and -c turn it on and off.
    QString remote(const QStringList &args = {}) const
    {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(QStringLiteral("fcitx5-remote"), args);
        p.waitForFinished(10000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

    bool waitForState(const QString &state) const
    {
        return QTest::qWaitFor([&] { return remote() == state; }, startTimeoutMs);
    }

private:
    PrivateSessionBus m_bus;
    QProcess m_fcitx5;
    QString m_address;
};

QString clipsOf(const QString &id)
{
    return QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(id)) +
        QStringLiteral("/clips?filter=clips&range=all");
}

} // namespace

class TestJapaneseInput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void romajiBecomesKana_data();
    void romajiBecomesKana();

private:
    QString imRequests() const;
    QString requestsSeen() const;

    FakeTwitch m_site;
    QTemporaryDir m_dir;
    InputMethod m_im;
    QProcess m_program;
};

void TestJapaneseInput::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QString error;
    QVERIFY2(m_site.start(&error), qPrintable(error));
    QVERIFY2(m_im.start(m_dir.path(), &error), qPrintable(error));
    const QDir plugins(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                       QStringLiteral("/platforminputcontexts"));
    qInfo("Qt's input-context plugins: %s",
          qPrintable(plugins.entryList(QDir::Files).join(QLatin1Char(' '))));
}

void TestJapaneseInput::cleanup()
{
    if (m_program.state() != QProcess::NotRunning) {
        m_program.kill();
        m_program.waitForFinished(5000);
    }
}

void TestJapaneseInput::cleanupTestCase()
{
    m_im.stop();
}

void TestJapaneseInput::romajiBecomesKana_data()
{
    QTest::addColumn<bool>("wayland");
    QTest::addColumn<QString>("imModule");
    // What im-config sets for fcitx5: fcitx5's own plugin where it is installed, else none
    // answers to it.
    QTest::newRow("X11, QT_IM_MODULE=fcitx") << false << "fcitx";
    // A module with no plugin in Qt 6 (uim's, on Debian 12), or none at all.
    QTest::newRow("X11, QT_IM_MODULE=uim") << false << "uim";
    QTest::newRow("X11, QT_IM_MODULE unset") << false << QString();
    QTest::newRow("Wayland, QT_IM_MODULE=fcitx") << true << "fcitx";
    QTest::newRow("Wayland, QT_IM_MODULE unset") << true << QString();
}

QString TestJapaneseInput::requestsSeen() const
{
    QStringList seen;
    for (const FakeTwitch::Request &r : m_site.requests())
        seen << QUrl::fromPercentEncoding(r.target().toUtf8());
    return seen.join(QLatin1String(", "));
}

QString TestJapaneseInput::imRequests() const
{
    QStringList seen;
    for (const FakeTwitch::Request &r : m_site.requests()) {
        if (!r.target().startsWith(QLatin1String("/_ime/key")))
            continue;
        seen << QUrl::fromPercentEncoding(r.target().toUtf8());
    }
    return QStringLiteral("keys the page saw: ") + seen.join(QLatin1String(", "));
}

void TestJapaneseInput::romajiBecomesKana()
{
    QFETCH(bool, wayland);
    QFETCH(QString, imModule);
    if (wayland != onWayland())
        QSKIP("for the other display");
    // Where uim has its Qt 6 module (Debian 13), "uim" is uim's own choice, and uim isn't
    // running here.
    const QDir plugins(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                       QStringLiteral("/platforminputcontexts"));
    if (imModule == QLatin1String("uim") &&
        !plugins.entryList({QStringLiteral("*uim*")}, QDir::Files).isEmpty())
        QSKIP("uim has a Qt 6 module here");

    QTemporaryDir run;
    const QString binary = ProgramRun::copyInto(run.path(), QStringLiteral(ZENTROVA_BINARY));
    QVERIFY(!binary.isEmpty());
    m_site.clear();
    QProcessEnvironment env = ProgramRun::environment(run.filePath(QStringLiteral("home")),
                                                      QString::fromUtf8(m_site.chromiumFlags()));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_im.busAddress());
    for (const QString &name : {QStringLiteral("QT_IM_MODULE"), QStringLiteral("QT_IM_MODULES"),
                                QStringLiteral("IBUS_USE_PORTAL"), QStringLiteral("IBUS_ADDRESS")})
        env.remove(name);
    if (!imModule.isNull())
        env.insert(QStringLiteral("QT_IM_MODULE"), imModule);
    m_program.setProcessEnvironment(env);
    m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_program.setStandardOutputFile(QProcess::nullDevice());
    m_program.start(binary, {});
    QVERIFY(m_program.waitForStarted(10000));
    QVERIFY(m_site.waitForTarget(QStringLiteral("/")));

    // The ID box has the focus at start; once its window does, fcitx5 knows its input
    // context, with Anthy on.
    QVERIFY2(m_im.waitForState(QStringLiteral("2")),
             "the program's window never reached fcitx5 with Anthy on");
    DesktopKeys::type(QStringLiteral("nihon"));
    DesktopKeys::press({QStringLiteral("Return")});
    // The Return above only commits the kana; this one opens them.
    DesktopKeys::press({QStringLiteral("Return")});
    QVERIFY2(m_site.waitForTarget(clipsOf(kana)), "the ID box's kana were never opened");
    QVERIFY2(!m_site.hasTarget(clipsOf(QStringLiteral("nihon"))),
             "the romaji went into the ID box as they were");

    // With Anthy off the keys go in as they are: a page with a field, as an ID.
    QCOMPARE(m_im.remote({QStringLiteral("-c")}), QString());
    QVERIFY(m_im.waitForState(QStringLiteral("1")));
    // Typed again while nothing opened it: on Wayland wtype's keys reach the program
    // through fcitx5's own keyboard, and once, on Qt 6.8, this address never opened.
    const QString fieldPage = QStringLiteral("/_fixtures/ime-field.html?/clips?filter=clips&range=all");
    const bool opened = QTest::qWaitFor(
        [&] {
            DesktopKeys::press({QStringLiteral("ctrl+l")});
            DesktopKeys::type(QStringLiteral("_fixtures/ime-field.html?"));
            DesktopKeys::press({QStringLiteral("Return")});
            return QTest::qWaitFor([&] { return m_site.hasTarget(fieldPage); }, 5000);
        },
        startTimeoutMs);
    QVERIFY2(
        opened,
        qPrintable(QStringLiteral("the page with a field never opened; the site saw: ") + requestsSeen()));
    QVERIFY(m_site.waitForTarget(QStringLiteral("/_ime/ready")));
    // Past Open and Back into the page, whose field takes the focus. Should the keys
    // come before the page can take them, it goes again from the ID box.
    const bool focused = QTest::qWaitFor(
        [&] {
            DesktopKeys::press({QStringLiteral("ctrl+l"), QStringLiteral("Tab"), QStringLiteral("Tab"),
                                QStringLiteral("Tab")});
            return QTest::qWaitFor([&] { return m_site.hasTarget(QStringLiteral("/_ime/focus")); }, 3000);
        },
        startTimeoutMs);
    QVERIFY2(focused, "the page never got the focus");
    QCOMPARE(m_im.remote({QStringLiteral("-o")}), QString());
    QVERIFY(m_im.waitForState(QStringLiteral("2")));
    DesktopKeys::type(QStringLiteral("nihon"));
    // Return commits; the arrow after it is the first key the page may see.
    DesktopKeys::press({QStringLiteral("Return"), QStringLiteral("Right")});
    const QString firstKey =
        QStringLiteral("/_ime/key?n=1&k=ArrowRight&v=") + QString::fromLatin1(QUrl::toPercentEncoding(kana));
    QVERIFY2(m_site.waitForTarget(firstKey), qPrintable(imRequests()));

    // Nothing but the second Return opened anything: the first only committed.
    QCOMPARE(m_site.countTarget(clipsOf(kana)), 1);
    QVERIFY(!m_site.hasTarget(clipsOf(QStringLiteral("nihon"))));
}

QTEST_GUILESS_MAIN(TestJapaneseInput)
#include "tst_japaneseinput.moc"
