#pragma once
// A Qt Test main whose application object is the program's own, so that a failure escaping
// a handler under test is handled as the program handles it.

#include <QTest>

#include "controls/application.h"

#define BRELVO_GUI_TEST_MAIN(TestObject)                                                           \
    int main(int argc, char** argv) {                                                              \
        controls::Application app(argc, argv);                                                     \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
