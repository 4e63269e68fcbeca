/*
 * Passes tones to the shared SoundPlayers and answers without waiting for a tone to end.
 */
#include "channels/sound_channel.h"

#include "channels/channel_arguments.h"

namespace velaro::host {

QCoro::Task<QVariant> SoundChannel::invokeMethod(QString method, QVariant argument) {
  if (method == QLatin1String("message") || method == QLatin1String("sent")) {
    // A missing or non-string tone is skipped, and the call still succeeds.
    if (const auto tone = stringArgument(argument, QStringLiteral("tone"))) players_.playOneShot(*tone);
  } else if (method != QLatin1String("vibrate")) {
    throw app::MissingChannelImplementation(kSoundChannelName, method);
  }
  co_return QVariant();
}

}  // namespace velaro::host
