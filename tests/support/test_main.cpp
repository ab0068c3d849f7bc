#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  // Tests never open a real window or sound card.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  // The sanitised build checks for leaks, in the tests and in the engine programs they start
  // (they inherit this). lsan.supp names the leaks of system libraries, which are not ours.
  setenv("LSAN_OPTIONS", "suppressions=" ADV_SOURCE_DIR "/tests/support/lsan.supp", 0);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
  return RUN_ALL_TESTS();
}
