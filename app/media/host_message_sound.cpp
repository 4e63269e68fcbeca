/*
 * Turns message events into calls on the host's sound channel. Each public method first drops the
 * event when the app is in the background; incoming and sent then hold it against the time of
 * their own last tone. What passes goes through call, which starts a detached task, so callers
 * neither wait nor see a failure.
 */
#include "media/host_message_sound.h"

#include <QVariantMap>
#include <exception>

#include "runtime/detached.h"
#include "runtime/log.h"

namespace velaro::app::media {
namespace {

const QString kSoundChannel = QStringLiteral("sorvani/sound");

// Runs on after its caller has returned, so the method, argument and log text are held by value;
// only the channel is a reference and must outlive the call.
QCoro::Task<void> invokeLogged(HostChannel& channel, QString method, QVariant argument, QString failureLine) {
  std::exception_ptr failure;
  try {
    co_await channel.invokeMethod(std::move(method), std::move(argument));
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) relayLog(failureLine + logType(failure));
}

}  // namespace

HostMessageSound::HostMessageSound(HostChannels& channels, Clock& clock, std::function<bool()> foreground)
    : channels_(channels), clock_(clock), foreground_(std::move(foreground)) {}

// The first tone is always due. With a gap of 2000 and a last tone at 10000, 11999 is too early
// and 12000 is due.
bool HostMessageSound::due(const std::optional<qint64>& last, qint64 now, qint64 gapMs) {
  return !last || now - *last >= gapMs;
}

void HostMessageSound::incoming(IncomingKind kind, bool sound, bool vibrate) {
  if (foreground_ && !foreground_()) return;
  const qint64 now = clock_.nowMs();
  if (!due(lastIncomingMs_, now, kIncomingToneGapMs)) return;
  lastIncomingMs_ = now;
  alert(incomingTone(kind), sound, vibrate, "message sound failed: ");
}

// Nudges have no minimum gap and leave the incoming tone's time untouched.
void HostMessageSound::nudged(bool tone, bool vibrate) {
  if (foreground_ && !foreground_()) return;
  alert(QStringLiteral("alert_b"), tone, vibrate, "nudge sound failed: ");
}

void HostMessageSound::sent() {
  if (foreground_ && !foreground_()) return;
  const qint64 now = clock_.nowMs();
  if (!due(lastSentMs_, now, kSentToneGapMs)) return;
  lastSentMs_ = now;
  call(QStringLiteral("sent"), QVariantMap{{QStringLiteral("tone"), QStringLiteral("sent")}}, "sent sound failed: ");
}

void HostMessageSound::alert(const QString& tone, bool sound, bool vibrate, const char* failureLine) {
  if (sound) {
    // Tone and vibration travel in one call here; the separate "vibrate" call serves only a muted
    // tone, and with both off nothing is sent.
    call(QStringLiteral("message"), QVariantMap{{QStringLiteral("tone"), tone}, {QStringLiteral("vibrate"), vibrate}},
         failureLine);
  } else if (vibrate) {
    call(QStringLiteral("vibrate"), QVariant(), failureLine);
  }
}

void HostMessageSound::call(QString method, QVariant argument, const char* failureLine) {
  startDetached(invokeLogged(channels_.channel(kSoundChannel), std::move(method), std::move(argument),
                             QLatin1String(failureLine)),
                QStringLiteral("message sound"));
}

}  // namespace velaro::app::media
