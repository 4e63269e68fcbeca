#pragma once

#include <qcoro/qcorotask.h>

#include "host_channels/host_channels.h"
#include "preferences/change_counter.h"
#include "preferences/preference_folder.h"

namespace velaro::app {

// Screen-capture protection of the main window: on while the user's
// always-protect setting ("prevent_screenshot") is on or any screen asks for
// it (an opened burn-after-reading message). The host is told only when the
// combined value changes; a host without the "sorvani/secure" channel counts
// as protected, and a platform that cannot protect is noted (refused()), not
// retried. The window starts unprotected, so
// nothing is sent while protection stays off. Owned by the application
// object; UI thread only.
class SecureScreen {
 public:
  SecureScreen(const PreferenceFolder& folder, HostChannels& host);

  // Reads the setting (off when that fails) and applies it.
  QCoro::Task<void> load();
  // Sets the setting: listeners hear of it at once, then the file is written
  // ("1") or deleted, then the protection is applied.
  QCoro::Task<void> setAlways(bool on);
  // A screen asks for protection (true) or stops asking (false).
  QCoro::Task<void> protect(bool on);

  bool always() const { return always_; }
  int protectCount() const { return protectCount_; }
  // The protection last sent to the host (or taken as sent).
  bool applied() const { return applied_; }
  // The platform could not turn on the protection last asked for; listeners
  // hear of every change of it.
  bool refused() const { return refused_; }
  const ChangeCounter& changed() const { return changed_; }

 private:
  QCoro::Task<void> apply();

  const PreferenceFolder& folder_;
  HostChannel& channel_;
  bool always_ = false;
  int protectCount_ = 0;
  bool applied_ = false;
  bool refused_ = false;
  ChangeCounter changed_;
};

}  // namespace velaro::app
