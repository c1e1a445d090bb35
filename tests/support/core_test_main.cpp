#include <gtest/gtest.h>

#include <QCoreApplication>

// The core's tests run without any window: an application object for Qt's event loop and SQL drivers.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
