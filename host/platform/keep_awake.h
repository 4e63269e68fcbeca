#pragma once

#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <optional>

namespace velaro::host {

// Keeps the display lit and the system awake while held.
class KeepAwake {
 public:
  virtual ~KeepAwake() = default;
  virtual void hold() = 0;
  virtual void release() = 0;
};

// Through the desktop's D-Bus inhibit interfaces on the session and system
// buses: org.freedesktop.ScreenSaver for the display, login1's "idle:sleep"
// lock for the system. Either may be absent (no desktop session, no logind):
// what is missing is skipped without a word. Calls are asynchronous, so a
// slow bus never stalls the window.
class DBusKeepAwake final : public QObject, public KeepAwake {
 public:
  ~DBusKeepAwake() override;
  void hold() override;
  void release() override;

 private:
  void inhibitScreenSaver();
  void inhibitSleep();

  bool held_ = false;
  std::optional<uint> screenSaverCookie_;
  QDBusUnixFileDescriptor sleepLock_;
};

}  // namespace velaro::host
