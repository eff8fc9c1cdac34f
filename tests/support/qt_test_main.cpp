// Test entry for tests that need the window toolkit: an application object on
// the offscreen platform, so no display is needed.

#include <gtest/gtest.h>

#include <cstdlib>

#include "window/application.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    cobble::Application application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
