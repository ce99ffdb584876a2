// Zentrova: program entry.
#include "apptexts.h"
#include "browserprofile.h"
#include "desktopcolorscheme.h"
#include "enginecolorscheme.h"
#include "enginesettle.h"
#if defined(Q_OS_LINUX)
#include "inputmethodprobe.h"
#include "platformthemeprobe.h"
#endif
#include "mainwindows.h"
#include "processreaper.h"
#include "programarguments.h"
#include "programinstance.h"
#include "rendererreaper.h"
#include "startupguard.h"
#include "startupstate.h"
#include "terminationsignals.h"
#include "windowcolorscheme.h"
#include "zentrovaapplication.h"

#include <QLockFile>
#include <QMessageBox>
#include <QSessionManager>

#include <exception>
#include <memory>

namespace {
constexpr int helperExitTimeoutMs = 1000;
} // namespace

int main(int argc, char *argv[])
{
#if defined(Q_OS_LINUX)
    // Qt takes its input-method plugin from the environment as its platform starts.
    InputMethodProbe::adjustEnvironment();
#endif
    // Qt picks its platform theme as the application object starts, from its arguments.
    ProgramArguments arguments(argc, argv);
#if defined(Q_OS_LINUX)
    const QString theme = PlatformThemeProbe::theme(arguments.strings());
    if (!theme.isEmpty()) {
        arguments.add(QByteArrayLiteral("-platformtheme"));
        arguments.add(theme.toLatin1());
    }
#endif
    StartupGuard startup([] { ProcessReaper::endChildren(helperExitTimeoutMs); });
    int exitCode = startupFailedExitCode;
    // Held until the engine is done with the profile, which is after the application object.
    std::unique_ptr<QLockFile> profileLock;
    try {
        ZentrovaApplication app(arguments.count(), arguments.values());
        ProgramInstance instance(BrowserProfile::storageFolder());
        switch (instance.claim()) {
        case ProgramInstance::Role::Forwarded:
            // The running program opened the window; this start is done.
            startup.finish();
            return 0;
        case ProgramInstance::Role::NoAnswer:
            startup.finish();
            QMessageBox::critical(nullptr, app.applicationName(), AppTexts::noAnswer());
            return startupFailedExitCode;
        case ProgramInstance::Role::First:
            break;
        }

        // The desktop's light or dark, before the first window is drawn and the engine
        // starts; the window follows it while the program runs. An engine that takes it
        // only as a start-up switch reads its switches once, so they are set only here.
        DesktopColorScheme colorScheme;
        WindowColorScheme::apply(colorScheme.scheme());
        EngineColorScheme::setStartScheme(colorScheme.scheme());
        QObject::connect(&colorScheme, &DesktopColorScheme::schemeChanged, &WindowColorScheme::apply);

        // Ending the session, a closed terminal or kill is a close like any other.
        TerminationSignals endRequests;
        {
            // The engine starts when the first page needs it, after the window is up.
            BrowserProfile profile;
            RendererReaper renderers;
            {
                MainWindows windows(&profile, &renderers);
                QObject::connect(&instance, &ProgramInstance::windowRequested, &windows,
                                 &MainWindows::openAnother);
                QObject::connect(&endRequests, &TerminationSignals::received, &windows,
                                 &MainWindows::closeAll);
                QObject::connect(&app, &QGuiApplication::commitDataRequest, &windows,
                                 [&windows](QSessionManager &) { windows.saveAll(); });
                windows.openFirst(launchShow());
                startup.finish();
                exitCode = app.exec();
                // No window would open now; a later start waits for the lock instead.
                instance.stopListening();
            }
            // The engine finishes with the profile before the application object goes.
            EngineSettle::settle(&renderers, &profile);
        }
        profileLock = instance.takeLock();
    } catch (const std::exception &e) {
        startup.fail(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        startup.fail(AppTexts::unknownError());
    }
    ProcessReaper::endChildren(helperExitTimeoutMs);
    profileLock.reset();
    return exitCode;
}
