#pragma once

#include "tests/support/faketwitch.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

// main() for tests that run the real web engine: the fake site is up and the engine is
// pointed at it before any page exists. The test object takes the site.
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
        TestObject test(&site);                              \
        return QTest::qExec(&test, argc, argv);              \
    }
