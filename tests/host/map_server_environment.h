#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <QProcess>
#include <QStringList>

#include "support/build_paths.h"
#include "support/die_with_parent.h"

// scripts/map_server on loopback for the programs a test starts: they take
// their tiles and places from it, so no test reaches the public services
// that a fresh install uses. One per test program.
namespace velaro::testing {

class MapServerEnvironment final : public ::testing::Environment {
 public:
  void SetUp() override {
    const pid_t parent = ::getpid();
    server_.setChildProcessModifier([parent] { dieWithParent(parent); });
    server_.start(mapServerScript(), {QStringLiteral("-")});
    ASSERT_TRUE(server_.waitForReadyRead(30000)) << "the map server did not start";
    const QString origin =
        QStringLiteral("http://127.0.0.1:") + QString::fromLatin1(server_.readLine().trimmed());
    options_ = {QStringLiteral("--map-tiles"),        origin + QStringLiteral("/tiles/{z}/{x}/{y}.png"),
                QStringLiteral("--place-search"),     origin + QStringLiteral("/photon"),
                QStringLiteral("--reverse-geocoder"), origin};
  }
  void TearDown() override {
    server_.kill();
    server_.waitForFinished(10000);
  }
  // The launch options that put the program's map services on it.
  static const QStringList& options() { return options_; }

 private:
  QProcess server_;
  inline static QStringList options_;
};

inline ::testing::Environment* const kMapServer =
    ::testing::AddGlobalTestEnvironment(new MapServerEnvironment);

}  // namespace velaro::testing
