#pragma once

#include "browserprofile.h"
#include "enginesettle.h"
#include "eventwait.h"
#include "faketwitch.h"
#include "rendererreaper.h"

#include <QApplication>
#include <QByteArray>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>

// The browser profile the windows of an engine test share, as the program's windows do,
// and the reaper of its renderers.
inline std::unique_ptr<BrowserProfile> &engineTestProfileHolder()
{
    static std::unique_ptr<BrowserProfile> profile;
    return profile;
}
inline BrowserProfile *engineTestProfile()
{
    if (!engineTestProfileHolder())
        engineTestProfileHolder() = std::make_unique<BrowserProfile>();
    return engineTestProfileHolder().get();
}
inline RendererReaper *engineTestReaper()
{
    static RendererReaper renderers;
    return &renderers;
}
// A fresh profile object (the program's next run): the user's answers and the open
// windows of the old one are gone; its storage on disk stays. No window may use it.
inline void renewEngineTestProfile()
{
    if (engineTestProfileHolder())
        EngineSettle::settle(engineTestReaper(), engineTestProfileHolder().get());
    engineTestProfileHolder().reset();
}

// main() for tests that run the real web engine: the engine is pointed at the fake site,
// and the process at a private home, before the application object exists; the site is
// up before any page is. The test object takes the site; its windows take
// engineTestProfile(), which outlives them. extraFlags go to the engine as well (a
// space-separated list of switches).
#define ZENTROVA_ENGINE_TEST_MAIN_WITH_FLAGS(TestObject, extraFlags)         \
    int main(int argc, char *argv[])                                         \
    {                                                                        \
        FakeTwitch site;                                                     \
        QTemporaryDir home;                                                  \
        prepareEngineEnvironment(site, home.path(), QByteArray(extraFlags)); \
        QApplication app(argc, argv);                                        \
        QString error;                                                       \
        if (!site.start(&error)) {                                           \
            std::fprintf(stderr, "%s\n", qPrintable(error));                 \
            return 1;                                                        \
        }                                                                    \
        int status = 0;                                                      \
        {                                                                    \
            TestObject test(&site);                                          \
            status = QTest::qExec(&test, argc, argv);                        \
        }                                                                    \
        renewEngineTestProfile();                                            \
        return status;                                                       \
    }

#define ZENTROVA_ENGINE_TEST_MAIN(TestObject) ZENTROVA_ENGINE_TEST_MAIN_WITH_FLAGS(TestObject, "")
