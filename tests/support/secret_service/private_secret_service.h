#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QProcess>
#include <memory>

#include "support/session_bus/private_session_bus.h"

namespace velaro::testing {

// A Secret Service of the test's own: a private D-Bus session bus (never the
// user's) with gnome-keyring's secrets component in it, its login keyring
// created and unlocked with a test password in a temporary folder. While it
// runs, the process's DBUS_SESSION_BUS_ADDRESS points at that bus; stopping
// it ends both daemons and restores the variable.
//
// GLib keeps one session-bus connection per process, so a test program
// starts one such service for all its tests (SecretServiceEnvironment).
class PrivateSecretService {
 public:
  // Starts both daemons and returns once the Secret Service answers on the
  // bus; throws std::runtime_error with the daemons' output when they fail.
  PrivateSecretService();
  ~PrivateSecretService();
  PrivateSecretService(const PrivateSecretService&) = delete;
  PrivateSecretService& operator=(const PrivateSecretService&) = delete;

  const QByteArray& busAddress() const { return bus_.address(); }

 private:
  void startKeyring();
  void stop();

  PrivateSessionBus bus_;
  QProcess keyring_;
};

// Runs one PrivateSecretService around all the tests of a program:
//   const auto* const kSecretService =
//       ::testing::AddGlobalTestEnvironment(new velaro::testing::SecretServiceEnvironment);
class SecretServiceEnvironment : public ::testing::Environment {
 public:
  void SetUp() override;
  void TearDown() override;

 private:
  std::unique_ptr<PrivateSecretService> service_;
};

}  // namespace velaro::testing
