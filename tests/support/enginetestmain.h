#pragma once

#include "browserprofile.h"
#include "faketwitch.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

// The browser profile every window of an engine test shares, as the program's windows do.
inline BrowserProfile *&engineTestProfileSlot()
{
    static BrowserProfile *profile = nullptr;
    return profile;
}
inline BrowserProfile *engineTestProfile()
{
    return engineTestProfileSlot();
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
        BrowserProfile profile;                              \
        engineTestProfileSlot() = &profile;                  \
        TestObject test(&site);                              \
        return QTest::qExec(&test, argc, argv);              \
    }
