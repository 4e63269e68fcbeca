/*
 * Checks how two starts of the program meet at a local socket: a later one asks the listener to
 * raise itself, a leftover file does not block a new listener, and the socket path follows from
 * the data folder.
 */
#include <gtest/gtest.h>

#include <qcoro/qcorosignal.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/single_instance.h"
#include "support/qt_await.h"

namespace velaro::host {
namespace VELARO_FILE_SCOPE {

TEST(SingleInstance, ALaterStartAsksTheRunningOneToRaise) {
  QTemporaryDir folder;
  const QString socket = QDir(folder.path()).filePath("instance");
  SingleInstance first(socket);
  // Nobody listens yet, so the answer is false and this copy goes on to listen.
  EXPECT_FALSE(first.askRunningInstanceToRaise());
  first.listen();

  int raised = 0;
  QObject::connect(&first, &SingleInstance::raiseRequested, [&] { ++raised; });
  SingleInstance second(socket);
  EXPECT_TRUE(second.askRunningInstanceToRaise());
  // The request reaches the first copy through the event loop, so the test has to run it before
  // counting.
  velaro::testing::await([&]() -> QCoro::Task<> { co_await qCoro(&first, &SingleInstance::raiseRequested); }());
  EXPECT_EQ(raised, 1);
}

TEST(SingleInstance, ASocketLeftByADeadCopyIsTakenOver) {
  QTemporaryDir folder;
  const QString socket = QDir(folder.path()).filePath("instance");
  // A plain file at the path stands for the leftover: it exists, but nothing answers there.
  QFile stale(socket);
  ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
  stale.close();
  SingleInstance first(socket);
  EXPECT_FALSE(first.askRunningInstanceToRaise());
  first.listen();
  EXPECT_TRUE(SingleInstance(socket).askRunningInstanceToRaise());
}

TEST(SingleInstance, EachDataFolderHasItsOwnSocket) {
  // Different spellings of one folder must give one socket.
  EXPECT_EQ(SingleInstance::socketPathFor("/data/first"), SingleInstance::socketPathFor("/data/./second/../first/"));
  EXPECT_NE(SingleInstance::socketPathFor("/data/first"), SingleInstance::socketPathFor("/data/second"));
  EXPECT_FALSE(SingleInstance::socketPathFor("/data/first").contains("first"));
}

}  // namespace
}  // namespace velaro::host
