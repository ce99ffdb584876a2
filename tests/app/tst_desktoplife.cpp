// The real program over a desktop session: several starts on one profile, a start
// that finds the running program crashed or hung, the signals and the session
// manager's request that end or save a session, and how its renderers end when a
// window closes. Private X server and window manager, fake Twitch on loopback.
#include "faketwitch.h"
#include "inifile.h"
#include "processreaper.h"
#include "processtable.h"
#include "processtree.h"
#include "programrun.h"
#include "settingspath.h"
#include "xtool.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSocketNotifier>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#ifdef ZENTROVA_HAVE_XSMP
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>
#endif

#ifndef ZENTROVA_BINARY
#error ZENTROVA_BINARY must name the built program
#endif

namespace {

const QString clipsQuery = QStringLiteral("/clips?filter=clips&range=all");

void xdotool(const QStringList &args)
{
    XTool::output(QStringLiteral("xdotool"), args);
}

enum class Count { Exactly, AtLeast };

// Waits until the process shows this many such windows; empty if it never does.
QStringList waitForWindows(qint64 pid, int count, const QString &title = QStringLiteral("^Zentrova$"),
                           Count how = Count::Exactly)
{
    QStringList windows;
    const bool found = QTest::qWaitFor(
        [&] {
            windows = XTool::managedWindows(pid, title);
            return how == Count::Exactly ? windows.size() == count : windows.size() >= count;
        },
        30000);
    return found ? windows : QStringList();
}

// A close request as the window manager's close button sends it.
bool requestClose(const QString &window)
{
    return XTool::succeeds(QStringLiteral("wmctrl"),
                           {QStringLiteral("-i"), QStringLiteral("-c"), XTool::hexWindow(window)});
}

// Types an ID into a main window's entry box and sends it with Return, as a user does.
void typeId(const QString &window, const QString &id)
{
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    // Into the entry box: the row at the top of the window.
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("60"),
             QStringLiteral("27"), QStringLiteral("click"), QStringLiteral("1")});
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), id});
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
}

// QProcess says no once it has seen the end while the test waited for something else.
bool finished(QProcess *process, int timeoutMs = 30000)
{
    return process->state() == QProcess::NotRunning || process->waitForFinished(timeoutMs);
}

bool alive(qint64 pid)
{
    return ProcessReaper::isRunning(pid);
}

char processState(qint64 pid)
{
    const std::optional<ProcessTable::Entry> entry = ProcessTable::read(pid);
    return entry ? entry->state : 0;
}

// The engine's helpers may take a moment to be reaped once the program has gone.
bool allEnded(const QList<qint64> &pids)
{
    return QTest::qWaitFor(
        [&] { return std::none_of(pids.begin(), pids.end(), [](qint64 pid) { return alive(pid); }); }, 3000);
}

QByteArray commandLine(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The engine's renderers: forks of its zygote (they keep its command line), below the
// zygote that is not the one for unsandboxed helpers, and they start no processes.
QList<qint64> renderersOf(qint64 program)
{
    QList<qint64> found;
    for (qint64 zygote : ProcessTree::descendantsOf(program)) {
        const std::optional<ProcessTable::Entry> entry = ProcessTable::read(zygote);
        const QByteArray command = commandLine(zygote);
        if (!entry || entry->parent != program || !command.contains("--type=zygote") ||
            command.contains("--no-zygote-sandbox"))
            continue;
        for (qint64 pid : ProcessTree::descendantsOf(zygote)) {
            if (ProcessTable::childrenOf(pid).isEmpty() && alive(pid))
                found << pid;
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

QString describeEnd(int status)
{
    if (WIFSIGNALED(status))
        return QStringLiteral("signal %1").arg(WTERMSIG(status));
    return QStringLiteral("exit %1").arg(WEXITSTATUS(status));
}

#ifdef ZENTROVA_HAVE_XSMP
// A session manager of its own (XSMP over ICE, with libSM as desktops use it), so the
// program's session-management client gets the save request a logout or checkpoint
// sends. It takes connections from local sockets only.
class SessionManager : public QObject
{
public:
    ~SessionManager() override
    {
        for (SmsConn client : std::as_const(m_clients))
            SmsCleanUp(client);
        for (auto it = m_connections.begin(); it != m_connections.end(); ++it) {
            delete it.value();
            IceSetShutdownNegotiation(it.key(), False);
            IceCloseConnection(it.key());
        }
        if (m_listeners)
            IceFreeListenObjs(m_listenerCount, m_listeners);
    }

    bool listen(QString *error)
    {
        char message[256] = {};
        // The library's default is to end the process when a client goes away.
        IceSetIOErrorHandler([](IceConn) { return; });
        if (!SmsInitialize("zentrova-test", "1.0", newClient, this, localOnly, sizeof message, message) ||
            !IceListenForConnections(&m_listenerCount, &m_listeners, sizeof message, message)) {
            *error = QString::fromLocal8Bit(message);
            return false;
        }
        QStringList ids;
        for (int i = 0; i < m_listenerCount; ++i) {
            IceListenObj listener = m_listeners[i];
            char *id = IceGetListenConnectionString(listener);
            const QString address = QString::fromLocal8Bit(id);
            ::free(id);
            const int fd = IceGetListenConnectionNumber(listener);
            if (!address.startsWith(QLatin1String("local/")) && !address.startsWith(QLatin1String("unix/"))) {
                // A network listener is no use here: stop it listening at once.
                ::shutdown(fd, SHUT_RDWR);
                continue;
            }
            ids << address;
            IceSetHostBasedAuthProc(listener, localOnly);
            auto *notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
            connect(notifier, &QSocketNotifier::activated, this, [this, listener] { accept(listener); });
        }
        m_address = ids.join(QLatin1Char(',')).toLocal8Bit();
        if (m_address.isEmpty())
            *error = QStringLiteral("no local ICE listener");
        return !m_address.isEmpty();
    }

    // The value of SESSION_MANAGER for the program.
    QByteArray address() const { return m_address; }

    bool waitForClient()
    {
        return QTest::qWaitFor([this] { return !m_clients.isEmpty(); }, 30000);
    }

    // Asks every client to save as a checkpoint (shutdown == false) or a logout does,
    // and waits until each has said it is done; true if all of them saved.
    bool saveYourself(bool shutdown)
    {
        const int asked = int(m_clients.size());
        m_done = 0;
        m_failed = 0;
        for (SmsConn client : std::as_const(m_clients))
            SmsSaveYourself(client, SmSaveBoth, shutdown ? True : False, SmInteractStyleNone, False);
        if (!QTest::qWaitFor([&] { return m_done + m_failed >= asked; }, 30000))
            return false;
        if (!shutdown) {
            for (SmsConn client : std::as_const(m_clients))
                SmsSaveComplete(client);
        }
        return m_failed == 0;
    }

    // The end of a logout: every client is told to end.
    void die()
    {
        for (SmsConn client : std::as_const(m_clients))
            SmsDie(client);
    }

private:
    static Bool localOnly(char *hostName)
    {
        const QByteArray host(hostName ? hostName : "");
        return host.startsWith("local/") || host.startsWith("unix/") ? True : False;
    }

    void accept(IceListenObj listener)
    {
        IceAcceptStatus status;
        IceConn connection = IceAcceptConnection(listener, &status);
        if (!connection || status != IceAcceptSuccess)
            return;
        auto *notifier = new QSocketNotifier(IceConnectionNumber(connection), QSocketNotifier::Read);
        m_connections.insert(connection, notifier);
        connect(notifier, &QSocketNotifier::activated, this, [this, connection] {
            const IceProcessMessagesStatus result = IceProcessMessages(connection, nullptr, nullptr);
            if (result != IceProcessMessagesSuccess)
                drop(connection);
        });
    }

    void drop(IceConn connection)
    {
        const auto client = std::find_if(m_clients.begin(), m_clients.end(), [connection](SmsConn c) {
            return SmsGetIceConnection(c) == connection;
        });
        if (client != m_clients.end()) {
            SmsCleanUp(*client);
            m_clients.erase(client);
        }
        if (QSocketNotifier *notifier = m_connections.take(connection)) {
            notifier->setEnabled(false);
            notifier->deleteLater();
            IceSetShutdownNegotiation(connection, False);
            IceCloseConnection(connection);
        }
    }

    static Status newClient(SmsConn client, SmPointer managerData, unsigned long *mask,
                            SmsCallbacks *callbacks, char **)
    {
        *callbacks = {};
        callbacks->register_client.callback = [](SmsConn conn, SmPointer data, char *) -> Status {
            char *id = SmsGenerateClientID(conn);
            const Status ok = SmsRegisterClientReply(conn, id);
            ::free(id);
            static_cast<SessionManager *>(data)->m_clients.append(conn);
            return ok;
        };
        callbacks->interact_request.callback = [](SmsConn conn, SmPointer, int) { SmsInteract(conn); };
        callbacks->interact_done.callback = [](SmsConn, SmPointer, Bool) { return; };
        callbacks->save_yourself_request.callback = [](SmsConn, SmPointer, int, Bool, int, Bool, Bool) {
            return;
        };
        callbacks->save_yourself_phase2_request.callback = [](SmsConn conn, SmPointer) {
            SmsSaveYourselfPhase2(conn);
        };
        callbacks->save_yourself_done.callback = [](SmsConn, SmPointer data, Bool success) {
            auto *self = static_cast<SessionManager *>(data);
            ++(success ? self->m_done : self->m_failed);
        };
        callbacks->close_connection.callback = [](SmsConn conn, SmPointer data, int count, char **reasons) {
            SmFreeReasons(count, reasons);
            static_cast<SessionManager *>(data)->drop(SmsGetIceConnection(conn));
        };
        callbacks->set_properties.callback = [](SmsConn, SmPointer, int count, SmProp **properties) {
            for (int i = 0; i < count; ++i)
                SmFreeProperty(properties[i]);
            ::free(properties);
        };
        callbacks->delete_properties.callback = [](SmsConn, SmPointer, int count, char **names) {
            SmFreeReasons(count, names);
        };
        callbacks->get_properties.callback = [](SmsConn conn, SmPointer) {
            SmsReturnProperties(conn, 0, nullptr);
        };
        for (auto *entry :
             {&callbacks->register_client.manager_data, &callbacks->interact_request.manager_data,
              &callbacks->interact_done.manager_data, &callbacks->save_yourself_request.manager_data,
              &callbacks->save_yourself_phase2_request.manager_data,
              &callbacks->save_yourself_done.manager_data, &callbacks->close_connection.manager_data,
              &callbacks->set_properties.manager_data, &callbacks->delete_properties.manager_data,
              &callbacks->get_properties.manager_data})
            *entry = managerData;
        *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
            SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask |
            SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask |
            SmsGetPropertiesProcMask;
        Q_UNUSED(client);
        return 1;
    }

    int m_listenerCount = 0;
    IceListenObj *m_listeners = nullptr;
    QByteArray m_address;
    QHash<IceConn, QSocketNotifier *> m_connections;
    QList<SmsConn> m_clients;
    int m_done = 0;
    int m_failed = 0;
};
#endif

} // namespace

class TestDesktopLife : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void secondStartOpensAWindowInTheFirst_data();
    void secondStartOpensAWindowInTheFirst();
    void crashedProgramsLockIsTakenOver();
    void hungProgramIsReported();
    void signalsCloseEveryWindow_data();
    void signalsCloseEveryWindow();
    void secondSignalEndsAtOnce();
    void sessionSaveRequestSaves_data();
    void sessionSaveRequestSaves();
    void pageWindowsRendererEndsByItself();
    void sharedRendererOutlivesTheOtherWindow();
    void stuckRendererHoldsUpNoOtherWindow();
    void closingWithADownloadUnderWay();

private:
    QProcess *launch(const QString &extraFlags = QString(), const QByteArray &sessionManager = QByteArray());
    QStringList launchWithWindow(QProcess **program, const QString &extraFlags = QString());
    void openId(const QString &window, const QString &id);
    void login(const QString &window, const QString &name);
    void openSecondWindow(QProcess *program, const QString &first, QString *added);
    void closeAllAndWait(QProcess *program);
    void closeAllAndExpectNoneLeft(QProcess *program);
    void stop(qint64 pid);
    void resume(qint64 pid);
    QString storedHistory() const;
    QString waitForReport(const QString &prefix);

    FakeTwitch m_site;
    ProgramRun::Copy m_copy;
    std::vector<std::unique_ptr<QProcess>> m_programs;
    QList<qint64> m_stopped;
    // Processes of programs a test killed on purpose, to be sure none outlives it.
    QList<qint64> m_leftovers;
};

void TestDesktopLife::initTestCase()
{
    QString error;
    QVERIFY2(m_site.start(&error), qPrintable(error));
}

void TestDesktopLife::init()
{
    // The settings file lives beside the executable: each test runs its own copy, and
    // its own home, so its starts share one profile and nothing else.
    QVERIFY(m_copy.make(QStringLiteral(ZENTROVA_BINARY)));
    m_site.clear();
}

void TestDesktopLife::cleanup()
{
    for (qint64 pid : std::as_const(m_stopped))
        ::kill(pid_t(pid), SIGCONT);
    m_stopped.clear();
    for (const std::unique_ptr<QProcess> &program : m_programs) {
        if (program->state() != QProcess::NotRunning) {
            m_leftovers << ProcessTree::descendantsOf(program->processId());
            program->kill();
            finished(program.get(), 5000);
        }
    }
    m_programs.clear();
    if (!allEnded(m_leftovers)) {
        for (qint64 pid : std::as_const(m_leftovers))
            ::kill(pid_t(pid), SIGKILL);
    }
    m_leftovers.clear();
}

QProcess *TestDesktopLife::launch(const QString &extraFlags, const QByteArray &sessionManager)
{
    QString flags = QString::fromUtf8(m_site.chromiumFlags());
    if (!extraFlags.isEmpty())
        flags += QLatin1Char(' ') + extraFlags;
    QProcessEnvironment env = m_copy.environment(flags);
    // Only a test that plays the session manager gives the program one.
    env.remove(QStringLiteral("SESSION_MANAGER"));
    if (!sessionManager.isEmpty())
        env.insert(QStringLiteral("SESSION_MANAGER"), QString::fromLocal8Bit(sessionManager));

    m_programs.push_back(std::make_unique<QProcess>());
    QProcess *program = m_programs.back().get();
    return m_copy.start(program, env) ? program : nullptr;
}

// A start with no program running, as far as its home page asked for and its one main
// window on screen: *program, and that window; no window when either does not come.
QStringList TestDesktopLife::launchWithWindow(QProcess **program, const QString &extraFlags)
{
    *program = launch(extraFlags);
    if (!*program) {
        qWarning("the program did not start");
        return {};
    }
    if (!m_site.waitForTarget(QStringLiteral("/"))) {
        qWarning("the program never asked for the home page");
        return {};
    }
    return waitForWindows((*program)->processId(), 1);
}

void TestDesktopLife::openId(const QString &window, const QString &id)
{
    typeId(window, id);
    QVERIFY2(m_site.waitForTarget(QLatin1Char('/') + id + clipsQuery), qPrintable(id));
}

// A second start while program runs with its window first: the start opens a window in
// program and ends as it should. *added is the new window, once it is on screen.
void TestDesktopLife::openSecondWindow(QProcess *program, const QString &first, QString *added)
{
    QProcess *second = launch();
    QVERIFY(second);
    const QStringList both = waitForWindows(program->processId(), 2);
    QCOMPARE(both.size(), 2);
    QVERIFY2(finished(second, 20000), "the second start did not end");
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    *added = both.at(both.at(0) == first ? 1 : 0);
}

// Logs in as NAME on a fake site page opened as an ID: a lasting cookie login_NAME and
// a localStorage key key_NAME, stored before the page says so.
void TestDesktopLife::login(const QString &window, const QString &name)
{
    // The query mark keeps the clips path out of the page's own path.
    openId(window, QStringLiteral("_login/%1?").arg(name));
    QVERIFY(m_site.waitForTarget(QStringLiteral("/_stored/key_") + name));
}

// Closes each main window of the program in turn, as the window manager's close
// button does, and waits for the program to end well.
void TestDesktopLife::closeAllAndWait(QProcess *program)
{
    const QStringList windows = XTool::managedWindows(program->processId());
    QVERIFY(!windows.isEmpty());
    for (const QString &window : windows)
        QVERIFY(requestClose(window));
    QVERIFY2(finished(program), "the program did not exit after its windows closed");
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), 0);
}

// As closeAllAndWait, and no engine process of the program may outlive it.
void TestDesktopLife::closeAllAndExpectNoneLeft(QProcess *program)
{
    const QList<qint64> tree = ProcessTree::descendantsOf(program->processId());
    closeAllAndWait(program);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(allEnded(tree), "an engine process outlived the program");
}

void TestDesktopLife::stop(qint64 pid)
{
    QCOMPARE(::kill(pid_t(pid), SIGSTOP), 0);
    m_stopped << pid;
    QTRY_COMPARE(processState(pid), 'T');
}

void TestDesktopLife::resume(qint64 pid)
{
    QCOMPARE(::kill(pid_t(pid), SIGCONT), 0);
    m_stopped.removeAll(pid);
}

QString TestDesktopLife::storedHistory() const
{
    IniFile file(settingsPathFor(m_copy.binary()));
    QString error;
    if (!file.load(&error))
        qWarning("%s", qPrintable(error));
    return file.document().readString(QStringLiteral("Items"), QStringLiteral("Name"),
                                      QStringLiteral("(none)"));
}

// The target of the first request to the fake site that starts with prefix.
QString TestDesktopLife::waitForReport(const QString &prefix)
{
    QString found;
    const bool seen = QTest::qWaitFor(
        [&] {
            for (const FakeTwitch::Request &request : m_site.requests()) {
                if (request.listener == QLatin1String("twitch") && request.target().startsWith(prefix)) {
                    found = request.target();
                    return true;
                }
            }
            return false;
        },
        20000);
    return seen ? found : QString();
}

void TestDesktopLife::secondStartOpensAWindowInTheFirst_data()
{
    QTest::addColumn<bool>("firstClosesFirst");
    QTest::newRow("first window closed first") << true;
    QTest::newRow("second window closed first") << false;
}

// A second start opens its window in the running program, on the same profile: what
// either window logged into and stored survives, and the settings keep both IDs
// whichever window closes last.
void TestDesktopLife::secondStartOpensAWindowInTheFirst()
{
    QFETCH(bool, firstClosesFirst);
    QProcess *program = nullptr;
    const QStringList first = launchWithWindow(&program);
    QCOMPARE(first.size(), 1);
    login(first.first(), QStringLiteral("a"));
    if (QTest::currentTestFailed())
        return;

    QString added;
    openSecondWindow(program, first.first(), &added);
    if (QTest::currentTestFailed())
        return;
    login(added, QStringLiteral("b"));
    if (QTest::currentTestFailed())
        return;

    const QString closedFirst = firstClosesFirst ? first.first() : added;
    const QString closedLast = firstClosesFirst ? added : first.first();
    QVERIFY(requestClose(closedFirst));
    QCOMPARE(waitForWindows(program->processId(), 1), QStringList {closedLast});
    QCOMPARE(program->state(), QProcess::Running);
    QVERIFY(requestClose(closedLast));
    QVERIFY2(finished(program), "the program did not exit after its last window closed");
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), 0);
    QCOMPARE(storedHistory(), QStringLiteral("_login/a?,_login/b?,"));

    // The next start has both logins and both stored keys.
    m_site.clear();
    QProcess *next = launch();
    QVERIFY(next);
    QVERIFY(m_site.waitForTarget(QStringLiteral("/")));
    const auto requests = m_site.requests();
    const auto home = std::find_if(requests.cbegin(), requests.cend(), [](const FakeTwitch::Request &r) {
        return r.target() == QLatin1String("/");
    });
    QVERIFY(home != requests.cend());
    QVERIFY2(home->cookie.contains(QStringLiteral("login_a=1")), qPrintable(home->cookie));
    QVERIFY2(home->cookie.contains(QStringLiteral("login_b=1")), qPrintable(home->cookie));
    const QStringList window = waitForWindows(next->processId(), 1);
    QCOMPARE(window.size(), 1);
    openId(window.first(), QStringLiteral("_keys?"));
    QCOMPARE(waitForReport(QStringLiteral("/_report?")), QStringLiteral("/_report?keys=key_a%2Ckey_b"));
    closeAllAndWait(next);
}

// A program that crashed leaves its lock behind; the next start takes it over and is
// the running program, which later starts then reach.
void TestDesktopLife::crashedProgramsLockIsTakenOver()
{
    QProcess *crashed = nullptr;
    QCOMPARE(launchWithWindow(&crashed).size(), 1);
    // Its helpers stay behind for a moment, as after a real crash.
    m_leftovers << ProcessTree::descendantsOf(crashed->processId());
    crashed->kill();
    QVERIFY(finished(crashed, 10000));
    QCOMPARE(crashed->exitStatus(), QProcess::CrashExit);

    // It runs the program: its window loads the home page.
    m_site.clear();
    QProcess *next = nullptr;
    const QStringList window = launchWithWindow(&next);
    QCOMPARE(window.size(), 1);
    QCOMPARE(next->state(), QProcess::Running);

    QString added;
    openSecondWindow(next, window.first(), &added);
    if (QTest::currentTestFailed())
        return;

    closeAllAndExpectNoneLeft(next);
}

// A running program that does not answer (stopped here) gets a second start to say so
// and end with 217, once the user has read it; the program itself carries on as if
// nothing had happened when it runs again.
void TestDesktopLife::hungProgramIsReported()
{
    QProcess *program = nullptr;
    const QStringList window = launchWithWindow(&program);
    QCOMPARE(window.size(), 1);
    stop(program->processId());

    QProcess *second = launch();
    QVERIFY(second);
    const QStringList box = waitForWindows(second->processId(), 1);
    QCOMPARE(box.size(), 1);
    // It waits for the user.
    QCOMPARE(second->state(), QProcess::Running);
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), box.first()});
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    QVERIFY2(finished(second, 20000), "the message box did not close on Return");
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 217);

    resume(program->processId());
    openId(window.first(), QStringLiteral("resumed"));
    // A start that it answers opens one window; the one that gave up opened none.
    QProcess *third = launch();
    QVERIFY(third);
    QVERIFY(finished(third, 20000));
    QCOMPARE(third->exitStatus(), QProcess::NormalExit);
    QCOMPARE(third->exitCode(), 0);
    // Closing the two windows seen ends the program only if there is no other, however
    // late it would show.
    const QStringList windows =
        waitForWindows(program->processId(), 2, QStringLiteral("^Zentrova$"), Count::AtLeast);
    QCOMPARE(windows.size(), 2);
    const QList<qint64> tree = ProcessTree::descendantsOf(program->processId());
    for (const QString &shown : windows)
        QVERIFY(requestClose(shown));
    QVERIFY2(finished(program), "the program did not exit after its windows closed");
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), 0);
    QVERIFY2(allEnded(tree), "an engine process outlived the program");
    QCOMPARE(storedHistory(), QStringLiteral("resumed,"));
}

void TestDesktopLife::signalsCloseEveryWindow_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
    QTest::newRow("SIGINT") << int(SIGINT);
}

// kill, a closed terminal or Ctrl+C close every window as a close request does.
void TestDesktopLife::signalsCloseEveryWindow()
{
    QFETCH(int, signalNumber);
    QProcess *program = nullptr;
    const QStringList first = launchWithWindow(&program);
    QCOMPARE(first.size(), 1);
    openId(first.first(), QStringLiteral("signal%1a").arg(signalNumber));
    QString added;
    openSecondWindow(program, first.first(), &added);
    if (QTest::currentTestFailed())
        return;
    openId(added, QStringLiteral("signal%1b").arg(signalNumber));
    if (QTest::currentTestFailed())
        return;

    const QList<qint64> tree = ProcessTree::descendantsOf(program->processId());
    QVERIFY(!tree.isEmpty());
    QCOMPARE(::kill(pid_t(program->processId()), signalNumber), 0);
    QVERIFY2(finished(program), "the program did not end on the signal");
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), 0);
    QVERIFY2(allEnded(tree), "an engine process outlived the program");
    QCOMPARE(storedHistory(), QStringLiteral("signal%1a,signal%1b,").arg(signalNumber));
}

// A second signal while the program is still closing ends it at once, as the signal
// would without the program's handling: a user's second Ctrl+C is meant.
void TestDesktopLife::secondSignalEndsAtOnce()
{
    QProcess *program = nullptr;
    const QStringList window = launchWithWindow(&program);
    QCOMPARE(window.size(), 1);
    openId(window.first(), QStringLiteral("twice"));
    if (QTest::currentTestFailed())
        return;

    // The close's save reads the settings file first; as a FIFO that no one writes to,
    // it holds the program inside its close for as long as this test likes.
    const QByteArray settings = QFile::encodeName(settingsPathFor(m_copy.binary()));
    QVERIFY(!QFile::exists(QString::fromLocal8Bit(settings)));
    QCOMPARE(::mkfifo(settings.constData(), 0600), 0);
    m_leftovers << ProcessTree::descendantsOf(program->processId());
    QCOMPARE(::kill(pid_t(program->processId()), SIGTERM), 0);
    // A writer's open succeeds only once the program has the FIFO open for reading.
    int writer = -1;
    QVERIFY(QTest::qWaitFor(
        [&] {
            writer = ::open(settings.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            return writer >= 0;
        },
        30000));
    QCOMPARE(program->state(), QProcess::Running);

    QCOMPARE(::kill(pid_t(program->processId()), SIGTERM), 0);
    const bool ended = finished(program, 10000);
    ::close(writer);
    ::unlink(settings.constData());
    QVERIFY2(ended, "the second signal did not end the program");
    QCOMPARE(program->exitStatus(), QProcess::CrashExit);
    QCOMPARE(program->error(), QProcess::Crashed);
    QCOMPARE(program->exitCode(), SIGTERM);
}

void TestDesktopLife::sessionSaveRequestSaves_data()
{
    QTest::addColumn<bool>("logout");
    QTest::newRow("checkpoint") << false;
    QTest::newRow("logout") << true;
}

// The session manager's save request (a checkpoint, or the start of a logout) saves
// the settings while the program runs on; a logout then ends it.
void TestDesktopLife::sessionSaveRequestSaves()
{
#ifdef ZENTROVA_HAVE_XSMP
    QFETCH(bool, logout);
    SessionManager manager;
    QString error;
    QVERIFY2(manager.listen(&error), qPrintable(error));
    QProcess *program = launch(QString(), manager.address());
    QVERIFY(program);
    QVERIFY2(manager.waitForClient(), "the program did not register with the session manager");
    QVERIFY(m_site.waitForTarget(QStringLiteral("/")));
    const QStringList window = waitForWindows(program->processId(), 1);
    QCOMPARE(window.size(), 1);
    openId(window.first(), QStringLiteral("session"));
    QCOMPARE(storedHistory(), QStringLiteral("(none)"));

    QVERIFY2(manager.saveYourself(logout), "the program did not save for the session manager");
    QCOMPARE(storedHistory(), QStringLiteral("session,"));
    QCOMPARE(program->state(), QProcess::Running);
    if (!logout) {
        closeAllAndWait(program);
        return;
    }
    const QList<qint64> tree = ProcessTree::descendantsOf(program->processId());
    manager.die();
    QVERIFY2(finished(program), "the program did not end at the end of the session");
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), 0);
    QVERIFY2(allEnded(tree), "an engine process outlived the program");
    QCOMPARE(storedHistory(), QStringLiteral("session,"));
#else
    QSKIP("built without libSM (libsm-dev): no session manager to ask");
#endif
}

namespace {

// How a renderer ended, told by the kernel as its parent is told (the exit status), not
// by a clock: this test attaches to each renderer as its tracer, which the kernel tells
// first. A renderer that ended by itself as its pages went (exit, or the engine's own
// SIGTERM) shows that; one that outlived the program's wait shows the SIGKILL that
// ended it. The engine's zygote, the renderers' parent, cannot hold them for this: the
// browser asks it about its processes and would stop with it.
class RendererWatch
{
public:
    ~RendererWatch()
    {
        for (qint64 pid : std::as_const(m_watched)) {
            // A tracee leaves its tracer only from a stop.
            if (::ptrace(PTRACE_INTERRUPT, pid_t(pid), nullptr, nullptr) == 0) {
                int status = 0;
                ::waitpid(pid_t(pid), &status, __WALL);
                ::ptrace(PTRACE_DETACH, pid_t(pid), nullptr, nullptr);
            }
        }
    }

    // False with the system's reason when it does not let this test trace them.
    bool attach(const QList<qint64> &renderers, QString *error)
    {
        for (qint64 pid : renderers) {
            if (::ptrace(PTRACE_SEIZE, pid_t(pid), nullptr, nullptr) != 0) {
                *error = QStringLiteral("cannot trace renderer %1: %2")
                             .arg(pid)
                             .arg(QString::fromLocal8Bit(strerror(errno)));
                return false;
            }
            m_watched << pid;
        }
        return true;
    }

    // Waits until every renderer has ended, passing on each signal it is sent on the
    // way; "" when each ended by itself, else which did not.
    QString killed()
    {
        QStringList bad;
        // Those still watched at the end say what the wait came to.
        (void)QTest::qWaitFor(
            [&] {
                takeNews(&bad);
                return m_watched.isEmpty();
            },
            30000);
        for (qint64 pid : std::as_const(m_watched))
            bad << QStringLiteral("%1 never ended").arg(pid);
        return bad.join(QLatin1String(", "));
    }

private:
    // What the kernel has to tell of the renderers now, without waiting: a renderer
    // stopped to show its tracer a signal gets it and goes on, one that ended is done
    // with (in bad when it was killed or lost).
    void takeNews(QStringList *bad)
    {
        for (qint64 pid : QList<qint64>(m_watched)) {
            int status = 0;
            const pid_t got = ::waitpid(pid_t(pid), &status, WNOHANG | __WALL);
            if (got == 0)
                continue;
            if (got < 0) {
                *bad << QStringLiteral("%1 lost: %2").arg(pid).arg(QString::fromLocal8Bit(strerror(errno)));
                m_watched.removeAll(pid);
            } else if (WIFSTOPPED(status)) {
                const bool signalStop = (status >> 16) == 0;
                ::ptrace(PTRACE_CONT, pid_t(pid), nullptr,
                         reinterpret_cast<void *>(intptr_t(signalStop ? WSTOPSIG(status) : 0)));
            } else {
                m_watched.removeAll(pid);
                if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
                    *bad << QStringLiteral("%1 was killed").arg(pid);
                else
                    qInfo("renderer %lld ended: %s", pid, qPrintable(describeEnd(status)));
            }
        }
    }

    QList<qint64> m_watched;
};

} // namespace

// A page window opened with window.open on the same site shares its opener's renderer.
// Closing the program releases both pages before it waits, so the renderer ends by
// itself rather than at the end of the wait.
void TestDesktopLife::pageWindowsRendererEndsByItself()
{
    QProcess *program = nullptr;
    const QStringList window = launchWithWindow(&program);
    QCOMPARE(window.size(), 1);
    openId(window.first(), QStringLiteral("_fixtures/newwindows-opener.html?"));
    // A click before the page has drawn is lost: click until the new window is asked for.
    QVERIFY(QTest::qWaitFor(
        [&] {
            xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window.first(),
                     QStringLiteral("300"), QStringLiteral("300"), QStringLiteral("click"),
                     QStringLiteral("1")});
            return m_site.waitForTarget(QStringLiteral("/popup/opener"), 2000);
        },
        20000));
    QCOMPARE(waitForWindows(program->processId(), 1, QStringLiteral("^fake twitch /popup/opener$")).size(),
             1);
    const QList<qint64> renderers = renderersOf(program->processId());
    QVERIFY(!renderers.isEmpty());
    const QList<qint64> tree = ProcessTree::descendantsOf(program->processId());

    RendererWatch watch;
    QString error;
    if (!watch.attach(renderers, &error))
        QSKIP(qPrintable(error));
    QVERIFY(requestClose(window.first()));
    const QString killed = watch.killed();
    QVERIFY2(finished(program), "the program did not exit after its window closed");
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), 0);
    QVERIFY2(killed.isEmpty(), qPrintable(killed));
    QVERIFY2(allEnded(tree), "an engine process outlived the program");
}

// Two main windows on one renderer (the engine shares one when it may start no more):
// closing one must neither wait for nor end the renderer the other still shows.
void TestDesktopLife::sharedRendererOutlivesTheOtherWindow()
{
    QProcess *program = nullptr;
    const QStringList first = launchWithWindow(&program, QStringLiteral("--renderer-process-limit=1"));
    QCOMPARE(first.size(), 1);
    openId(first.first(), QStringLiteral("shared"));
    QString other;
    openSecondWindow(program, first.first(), &other);
    if (QTest::currentTestFailed())
        return;
    QTRY_COMPARE(m_site.countTarget(QStringLiteral("/")), 2);
    const QList<qint64> renderers = renderersOf(program->processId());
    QCOMPARE(renderers.size(), 1);
    const qint64 renderer = renderers.first();

    QVERIFY(requestClose(first.first()));
    // Gone from the screen once its close, and any wait in it, is over.
    QCOMPARE(waitForWindows(program->processId(), 1), QStringList {other});
    QVERIFY2(alive(renderer), "the renderer the other window shows was ended");
    // The other window goes on showing pages, in the same renderer.
    openId(other, QStringLiteral("still"));
    QCOMPARE(renderersOf(program->processId()), renderers);

    closeAllAndExpectNoneLeft(program);
}

// Two main windows, each with its own renderer; the closing one's renderer is stuck
// (stopped). The other window goes on answering while the program waits for it: a key
// typed there reaches its page while the stuck renderer is still there, and that
// renderer is then ended all the same.
void TestDesktopLife::stuckRendererHoldsUpNoOtherWindow()
{
    QProcess *program = nullptr;
    const QStringList first = launchWithWindow(&program);
    QCOMPARE(first.size(), 1);
    QTRY_VERIFY(!renderersOf(program->processId()).isEmpty());
    const QList<qint64> closing = renderersOf(program->processId());

    QString other;
    openSecondWindow(program, first.first(), &other);
    if (QTest::currentTestFailed())
        return;
    openId(other, QStringLiteral("_fixtures/keys-log.html?"));
    // A click before the page has drawn is lost: click and type until a key arrives.
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), other,
                              QStringLiteral("300"), QStringLiteral("300"), QStringLiteral("click"),
                              QStringLiteral("1")});
                     xdotool({QStringLiteral("key"), QStringLiteral("a")});
                     return m_site.waitForTarget(QStringLiteral("/_typed/a"), 2000);
                 },
                 20000),
             "no key typed into the other window's page reached it");
    // The other window's page has a renderer of its own.
    const QList<qint64> all = renderersOf(program->processId());
    QVERIFY2(std::any_of(all.begin(), all.end(), [&](qint64 pid) { return !closing.contains(pid); }),
             "both windows share one renderer");
    for (qint64 pid : closing)
        stop(pid);

    QVERIFY(requestClose(first.first()));
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), other});
    xdotool({QStringLiteral("key"), QStringLiteral("k")});
    QVERIFY2(m_site.waitForTarget(QStringLiteral("/_typed/k")),
             "the key typed into the other window was lost");
    for (qint64 pid : closing) {
        QVERIFY2(processState(pid) == 'T',
                 "the other window's key reached its page only after the stuck renderer had been ended");
    }
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     return std::none_of(closing.begin(), closing.end(),
                                         [](qint64 pid) { return alive(pid); });
                 },
                 20000),
             "the stuck renderer of the closed window was never ended");
    QCOMPARE(program->state(), QProcess::Running);
    QCOMPARE(waitForWindows(program->processId(), 1), QStringList {other});

    closeAllAndExpectNoneLeft(program);
}

// Closing the program while a download is still coming in ends it as any close does:
// exit code 0 and no engine process left behind.
void TestDesktopLife::closingWithADownloadUnderWay()
{
    QProcess *program = nullptr;
    const QStringList window = launchWithWindow(&program);
    QCOMPARE(window.size(), 1);
    // Half of it comes at once, the rest never does.
    openId(window.first(), QStringLiteral("_download/stall?name=big.bin&bytes=4000000&"));
    // Under way once the engine has written some of it.
    const QDir downloads(m_copy.filePath(QStringLiteral("home/Downloads")));
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     const QFileInfoList files = downloads.entryInfoList(QDir::Files | QDir::Hidden);
                     return std::any_of(files.begin(), files.end(),
                                        [](const QFileInfo &file) { return file.size() > 0; });
                 },
                 20000),
             "the download never started");
    QCOMPARE(program->state(), QProcess::Running);

    const QList<qint64> tree = ProcessTree::descendantsOf(program->processId());
    QVERIFY(requestClose(window.first()));
    QVERIFY2(finished(program), "the program did not exit after its window closed");
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), 0);
    QVERIFY2(allEnded(tree), "an engine process outlived the program");
}

QTEST_GUILESS_MAIN(TestDesktopLife)
#include "tst_desktoplife.moc"
