#pragma once

#include <QByteArray>
#include <QProcess>
#include <QTemporaryDir>
#include <optional>

namespace velaro::testing {

// A D-Bus session bus of the test's own (never the user's), listening only in
// a temporary folder and activating no services. While it runs, the
// process's DBUS_SESSION_BUS_ADDRESS points at it; destroying it ends the
// daemon and restores the variable.
class PrivateSessionBus {
 public:
  // Throws std::runtime_error with the daemon's output when it fails to start.
  PrivateSessionBus();
  ~PrivateSessionBus();
  PrivateSessionBus(const PrivateSessionBus&) = delete;
  PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

  const QByteArray& address() const { return address_; }
  // A folder for the daemons that share the bus.
  QString filePath(const QString& name) const { return folder_.filePath(name); }
  QString folder() const { return folder_.path(); }

 private:
  QTemporaryDir folder_;
  QProcess bus_;
  QByteArray address_;
  std::optional<QByteArray> previousAddress_;
};

// Ends a helper daemon, gently first.
void endProcess(QProcess& process);

// Throws std::runtime_error with what and the log file's content.
[[noreturn]] void failWithLog(const QString& what, const QString& logPath);

}  // namespace velaro::testing
