// Test entry point: a Qt application object for the event loop and widgets (offscreen),
// and a private container and resources folder for every test binary.
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    test::TestEnvironment environment(argc, argv);
    return RUN_ALL_TESTS();
}
