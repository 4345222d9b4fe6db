// main() of every test executable: a private home, then the Qt application
// object (QApplication for widget tests, QCoreApplication otherwise).
#include <gtest/gtest.h>

#include <cstdio>

#ifdef VX_TEST_GUI
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

namespace vx::test {
void setUpTestHome();
}

int main(int argc, char** argv) {
  vx::test::setUpTestHome();
  ::testing::InitGoogleTest(&argc, argv);
  TestApplication app(argc, argv);
  const int result = RUN_ALL_TESTS();
  // ctest runs a suite per process and reports it skipped only on this line.
  const auto& unit = *::testing::UnitTest::GetInstance();
  if (result == 0 && unit.skipped_test_count() > 0 &&
      unit.skipped_test_count() == unit.test_to_run_count())
    std::printf("Every selected test was skipped.\n");
  return result;
}
