#pragma once

#include "TestEnvironment.h"

#include <QApplication>
#include <QTest>

// Like QTEST_MAIN, but the test first gets a home, settings and temporary
// folder of its own, and the application names and locale are set.
#define TESSALY_TEST_MAIN(TestObject)                                                              \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        TestEnvironment::prepareBeforeApplication();                                               \
        QApplication app(argc, argv);                                                              \
        TestEnvironment::prepareApplication(app);                                                  \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
