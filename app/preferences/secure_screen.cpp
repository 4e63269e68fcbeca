#include "preferences/secure_screen.h"

#include <algorithm>

namespace velaro::app {
namespace {

const QString kFileName = QStringLiteral("prevent_screenshot");

}  // namespace

SecureScreen::SecureScreen(const PreferenceFolder& folder, HostChannels& host)
    : folder_(folder), channel_(host.channel(kSecureChannelName)) {}

QCoro::Task<void> SecureScreen::load() {
  always_ = folder_.exists(kFileName);
  co_await apply();
}

QCoro::Task<void> SecureScreen::setAlways(bool on) {
  always_ = on;
  changed_.bump();
  if (on) {
    folder_.write(kFileName, QStringLiteral("1"));
  } else {
    folder_.remove(kFileName);
  }
  co_await apply();
}

QCoro::Task<void> SecureScreen::protect(bool on) {
  protectCount_ = on ? protectCount_ + 1 : std::max(protectCount_ - 1, 0);
  co_await apply();
}

QCoro::Task<void> SecureScreen::apply() {
  const bool wanted = always_ || protectCount_ > 0;
  if (wanted == applied_) co_return;
  // Set before the host answers, so that overlapping applies send each change once.
  applied_ = wanted;
  bool refused = false;
  try {
    co_await channel_.invokeMethod(kSetSecureMethod, wanted);
  } catch (const MissingChannelImplementation&) {
    // A host without protection: the value counts as applied.
  } catch (const HostPlatformError&) {
    // Not retried: the next change tries again.
    refused = wanted;
  }
  if (refused == refused_) co_return;
  refused_ = refused;
  changed_.bump();
}

}  // namespace velaro::app
