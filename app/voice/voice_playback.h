#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include "bindings/messaging_records.h"
#include "runtime/clock.h"
#include "voice_player.h"

// Plays received voice clips one at a time for one screen. Bubbles draw from
// currentKey(), loading() and playing(): the bubble whose media url is the
// current key shows loading or playing, every other one idle. Main thread
// only; the clock outlives it.
namespace velaro::app::voice {

// The player could not play the clip; its bytes go to another application.
class UnplayableAudio : public std::runtime_error {
 public:
  explicit UnplayableAudio(QByteArray bytes)
      : std::runtime_error("the voice clip cannot be played here"), bytes_(std::move(bytes)) {}
  const QByteArray& bytes() const { return bytes_; }

 private:
  QByteArray bytes_;
};

class VoicePlayback : public QObject {
  Q_OBJECT
 public:
  using Load = std::function<QCoro::Task<QByteArray>(MediaInfo)>;
  using PlayerFactory = std::function<std::unique_ptr<VoicePlayer>()>;
  using FolderProvider = std::function<QCoro::Task<QString>()>;
  using VolumeCheck = std::function<QCoro::Task<bool>()>;

  VoicePlayback(Clock& clock, PlayerFactory players, VolumeCheck volumeIsZero, FolderProvider folder = {});
  ~VoicePlayback() override;

  const std::optional<QString>& currentKey() const { return key_; }
  bool loading() const { return loading_; }
  bool playing() const { return playing_; }
  // Asked before a clip that is not playing yet starts: the bubble warns when
  // the media volume is muted.
  QCoro::Task<bool> volumeIsZero() const { return volumeIsZero_(); }

  // Pauses or resumes the current clip, or starts this one; throws
  // UnplayableAudio, or what load throws.
  QCoro::Task<void> toggle(MediaInfo media, Load load);
  void stop();
  // Stops the current clip on the next turn when none of the media on
  // screen is it.
  void keepOnly(const QList<std::optional<MediaInfo>>& onScreen);
  void dispose();

 signals:
  void changed();

 private:
  VoicePlayer& player();
  void notify();
  void ended();
  QCoro::Task<void> startClip(MediaInfo media, Load load, quint64 generation);

  Clock& clock_;
  PlayerFactory players_;
  VolumeCheck volumeIsZero_;
  FolderProvider folder_;
  std::unique_ptr<VoicePlayer> player_;
  std::optional<QString> key_;
  bool loading_ = false;
  bool playing_ = false;
  QString tempPath_;
  quint64 generation_ = 0;
  bool disposed_ = false;
  Timer pendingStop_;
};

}  // namespace velaro::app::voice
