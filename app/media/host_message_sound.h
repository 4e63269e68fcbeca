#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "host_channels/host_channels.h"
#include "runtime/clock.h"
#include "media/message_sound.h"

// The message tones through the host's sound channel: only while the app is
// in the foreground, an incoming tone at most every 2 s and a sent tone at
// most every second. Calls return at once; a failing channel is only logged.
// Made at start-up, main thread only; the channels and clock outlive it.
namespace velaro::app::media {

inline constexpr qint64 kIncomingToneGapMs = 2'000;
inline constexpr qint64 kSentToneGapMs = 1'000;

class HostMessageSound final : public MessageSound {
 public:
  // foreground: whether the app is in the foreground now (true until the
  // platform reports otherwise).
  HostMessageSound(HostChannels& channels, Clock& clock, std::function<bool()> foreground);

  void incoming(IncomingKind kind, bool sound, bool vibrate) override;
  void sent() override;
  void nudged(bool tone, bool vibrate) override;

 private:
  void alert(const QString& tone, bool sound, bool vibrate, const char* failureLine);
  void call(QString method, QVariant argument, const char* failureLine);
  static bool due(const std::optional<qint64>& last, qint64 now, qint64 gapMs);

  HostChannels& channels_;
  Clock& clock_;
  std::function<bool()> foreground_;
  std::optional<qint64> lastIncomingMs_;
  std::optional<qint64> lastSentMs_;
};

}  // namespace velaro::app::media
