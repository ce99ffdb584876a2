#pragma once

#include "tests/support/faketwitch.h"

#include <QApplication>
#include <QByteArray>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

// main() for tests that run the real web engine: the engine is pointed at the fake site,
// and the process at a private home, before the application object exists; the site is
// up before any page is. The test object takes the site. extraFlags go to the engine
// as well (a space-separated list of switches).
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
        TestObject test(&site);                                              \
        return QTest::qExec(&test, argc, argv);                              \
    }

#define ZENTROVA_ENGINE_TEST_MAIN(TestObject) ZENTROVA_ENGINE_TEST_MAIN_WITH_FLAGS(TestObject, "")
