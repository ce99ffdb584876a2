// Zentrova: program entry.
#include "zentrovaapplication.h"
#include "zentrovamain.h"
#include "startupstate.h"

#include <cstdio>
#include <exception>

int main(int argc, char *argv[])
{
    try {
        ZentrovaApplication app(argc, argv);
        Tmain main;
        showAsLaunched(&main);
        return app.exec();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "Zentrova: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "Zentrova: unknown error\n");
    }
    // The exit code a last-chance handler gives a start-up that failed.
    return 217;
}
