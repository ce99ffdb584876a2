#pragma once

#include <QString>

#include <functional>

// The exit code of a start-up that failed.
constexpr int startupFailedExitCode = 217;

// Covers the program's start-up, until the message loop is about to run. Qt's
// messages are held back meanwhile; a fatal one, which is how Qt reports a start
// without a display or with a platform plugin that can't load, ends the program
// with startupFailedExitCode and one line on standard error naming the cause,
// instead of Qt's abort. Once start-up is over, the held messages go out as they
// would have, and Qt's own handling is back.
class StartupGuard
{
public:
    // beforeExit runs just before a fatal message ends the program.
    explicit StartupGuard(std::function<void()> beforeExit);
    ~StartupGuard();

    StartupGuard(const StartupGuard &) = delete;
    StartupGuard &operator=(const StartupGuard &) = delete;

    // Start-up is over: the held messages go out, and Qt handles messages again.
    void finish();

    // Reports an error that ended the program, as the one line on standard error.
    void fail(const QString &cause);
};
