// Zentrova: program entry.
#include "app/startupstate.h"
#include "app/zentrovaapplication.h"
#include "ui/processreaper.h"
#include "ui/zentrovamain.h"

#include <cstdio>
#include <exception>

namespace {
constexpr int helperExitTimeoutMs = 1000;
// The exit code a last-chance handler gives a start-up that failed.
constexpr int startupFailedExitCode = 217;
} // namespace

int main(int argc, char *argv[])
{
    int exitCode = startupFailedExitCode;
    try {
        ZentrovaApplication app(argc, argv);
        Tmain main;
        showAsLaunched(&main);
        exitCode = app.exec();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "Zentrova: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "Zentrova: unknown error\n");
    }
    ProcessReaper::endChildren(helperExitTimeoutMs);
    return exitCode;
}
