#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QString>
#include <functional>

#include "host_channels/host_channels.h"
#include "runtime/clock.h"

// Turns the voice changer's WAV into the file sent as the voice message: M4A
// from the host's media encoder where it has one, else a 16 kHz WAV.
namespace velaro::app::voice {

inline const QString kMediaChannelName = QStringLiteral("sorvani/media");
inline constexpr quint32 kFallbackSampleRate = 16'000;

struct ChangedVoice {
  QByteArray bytes;
  QString name;
  QString mime;
  bool operator==(const ChangedVoice&) const = default;
};

class VoiceFx {
 public:
  virtual ~VoiceFx() = default;
  // Never fails for want of an encoder: every encoding failure gives WAV.
  virtual QCoro::Task<ChangedVoice> encode(QByteArray wav, QString baseName) = 0;
};

class PlatformVoiceFx final : public VoiceFx {
 public:
  using FolderProvider = std::function<QCoro::Task<QString>()>;
  // The channels and the clock outlive it.
  PlatformVoiceFx(HostChannels& channels, Clock& clock, FolderProvider folder = {});

  QCoro::Task<ChangedVoice> encode(QByteArray wav, QString baseName) override;

 private:
  QCoro::Task<QByteArray> hostM4a(const QByteArray& wav, const QString& input, const QString& output);

  HostChannels& channels_;
  Clock& clock_;
  FolderProvider folder_;
};

}  // namespace velaro::app::voice
