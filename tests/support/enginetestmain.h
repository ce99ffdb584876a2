#pragma once

#include "browserprofile.h"
#include "faketwitch.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>

// The browser profile the windows of an engine test share, as the program's windows do.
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
// A fresh profile object (the program's next run): the user's answers and the open
// windows of the old one are gone; its storage on disk stays. No window may use it.
inline void renewEngineTestProfile()
{
    engineTestProfileHolder().reset();
}

// main() for tests that run the real web engine: the fake site is up and the engine is
// pointed at it before any page exists. The test object takes the site; its windows
// take engineTestProfile(), which outlives them.
#define ZENTROVA_ENGINE_TEST_MAIN(TestObject)                \
    int main(int argc, char *argv[])                         \
    {                                                        \
        QApplication app(argc, argv);                        \
        FakeTwitch site;                                     \
        QString error;                                       \
        if (!site.start(&error)) {                           \
            std::fprintf(stderr, "%s\n", qPrintable(error)); \
            return 1;                                        \
        }                                                    \
        QTemporaryDir home;                                  \
        prepareEngineEnvironment(site, home.path());         \
        int status = 0;                                      \
        {                                                    \
            TestObject test(&site);                          \
            status = QTest::qExec(&test, argc, argv);        \
        }                                                    \
        renewEngineTestProfile();                            \
        return status;                                       \
    }
