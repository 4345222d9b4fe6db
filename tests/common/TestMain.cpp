// main() of every test executable: a private home, then the Qt application
// object (QApplication for widget tests, QCoreApplication otherwise).
#include <gtest/gtest.h>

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
  return RUN_ALL_TESTS();
}
