// Zentrova: program entry.
#include "browserprofile.h"
#include "processreaper.h"
#include "startupguard.h"
#include "startupstate.h"
#include "zentrovaapplication.h"
#include "zentrovamain.h"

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
        BrowserProfile profile;
        Tmain main(&profile);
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
