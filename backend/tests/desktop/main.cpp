#include <gtest/gtest.h>

// The suite drives the shell's event loop from the test thread, which is the main thread.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
