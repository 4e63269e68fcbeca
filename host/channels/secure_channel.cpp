/*
 * Answers a single method without suspending. As supported() is fixed at false, a request to turn
 * protection on ends in an exception.
 */
#include "channels/secure_channel.h"

#include "platform/capture_protection.h"

namespace velaro::host {

QCoro::Task<QVariant> SecureChannel::invokeMethod(QString method, QVariant argument) {
  if (method != app::kSetSecureMethod) throw app::MissingChannelImplementation(app::kSecureChannelName, method);
  // Only a real bool counts: the number 1 is read as off.
  const bool on = argument.typeId() == QMetaType::Bool && argument.toBool();
  if (on && !CaptureProtection::supported()) throw app::HostPlatformError(CaptureProtection::unsupportedText());
  co_return QVariant();
}

}  // namespace velaro::host
