// Zentrova: program entry.
#include "app/startupguard.h"
#include "app/startupstate.h"
#include "app/zentrovaapplication.h"
#include "ui/processreaper.h"
#include "ui/zentrovamain.h"

#include <exception>

namespace {
constexpr int helperExitTimeoutMs = 1000;
} // namespace

int main(int argc, char *argv[])
{
    StartupGuard startup([] { ProcessReaper::endChildren(helperExitTimeoutMs); });
    int exitCode = startupFailedExitCode;
    try {
        ZentrovaApplication app(argc, argv);
        Tmain main;
        showAsLaunched(&main);
        startup.finish();
        exitCode = app.exec();
    } catch (const std::exception &e) {
        startup.fail(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        startup.fail(QStringLiteral("unknown error"));
    }
    ProcessReaper::endChildren(helperExitTimeoutMs);
    return exitCode;
}
