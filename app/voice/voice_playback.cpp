/*
 * Fetches a clip's bytes, writes them to a temporary file and has the player play that, with at
 * most one clip current. toggle() sets the key and the loading state and awaits startClip(), which
 * does the work. Each stop() and each new start raises a generation number. A coroutine that
 * resumes compares it with the number it was given and leaves the shared state alone when they
 * differ; a QPointer first tells it whether the object still exists.
 */
#include "voice_playback.h"

#include <QFile>
#include <QPointer>
#include <exception>

#include "runtime/log.h"
#include "store/private_temp.h"
#include "voice_files.h"

namespace velaro::app::voice {

VoicePlayback::VoicePlayback(Clock& clock, PlayerFactory players, VolumeCheck volumeIsZero,
                             FolderProvider folder)
    : clock_(clock),
      players_(std::move(players)),
      volumeIsZero_(std::move(volumeIsZero)),
      folder_(folder ? std::move(folder) : FolderProvider(voiceTempDir)) {}

VoicePlayback::~VoicePlayback() { dispose(); }

VoicePlayer& VoicePlayback::player() {
  if (!player_) {
    // Made at first use and kept until dispose(), so completed is connected once per player.
    player_ = players_();
    connect(player_.get(), &VoicePlayer::completed, this, &VoicePlayback::ended);
  }
  return *player_;
}

void VoicePlayback::notify() {
  // dispose() sets the flag before it calls stop(), so no changed() goes out while the object is
  // being taken down.
  if (!disposed_) emit changed();
}

QCoro::Task<void> VoicePlayback::toggle(MediaInfo media, Load load) {
  // A clip that has finished loading is only paused or resumed. A toggle while it is still loading
  // falls through and starts the load over.
  if (key_ == media.url && !loading_) {
    if (playing_) {
      player().pause();
    } else {
      player().resume();
    }
    playing_ = !playing_;
    notify();
    co_return;
  }
  stop();
  const quint64 generation = ++generation_;
  key_ = media.url;
  loading_ = true;
  notify();
  // A clip still loading when its screen went resumes into nothing of it.
  const QPointer<VoicePlayback> alive(this);
  std::exception_ptr failure;
  try {
    QCoro::Task<void> starting = startClip(std::move(media), std::move(load), generation);
    co_await std::move(starting);
  } catch (...) {
    failure = std::current_exception();
  }
  // Its screen went meanwhile: nobody is left to hear of the clip.
  if (!alive) co_return;
  // Just the start that is still current clears up. stop() raises the number, so the block below
  // is then skipped and listeners hear of the failure once.
  if (failure && generation_ == generation) stop();
  if (generation_ == generation) {
    loading_ = false;
    notify();
  }
  if (failure) std::rethrow_exception(failure);
}

QCoro::Task<void> VoicePlayback::startClip(MediaInfo media, Load load, quint64 generation) {
  const QPointer<VoicePlayback> alive(this);
  QCoro::Task<QByteArray> loading = load(media);
  const QByteArray bytes = co_await std::move(loading);
  // The object may be gone after the wait, so alive has to be tested before generation_ is read.
  if (!alive || generation_ != generation) co_return;
  QCoro::Task<QString> finding = folder_();
  const QString folder = co_await std::move(finding);
  if (!alive) co_return;
  // The generation's last three digits fill the room left by the factor 1000, so two starts in the
  // same millisecond get different names: 1700000000123 ms with generation 1007 gives
  // "play_1700000000123007".
  const QString path = folder + QStringLiteral("/play_") +
                       QString::number(clock_.nowMs() * 1000 + static_cast<qint64>(generation % 1000)) +
                       QLatin1Char('.') + audioFileExtension(media);
  try {
    writePrivateFile(path, bytes);
  } catch (const std::exception& failure) {
    throw std::runtime_error(std::string("the voice clip cannot be written: ") + failure.what());
  }
  // Overtaken during the folder lookup: tempPath_ does not name this file yet, so stop() cannot
  // remove it and this start must.
  if (generation_ != generation) {
    deleteQuietly(path);
    co_return;
  }
  // Set before the player is awaited, so a stop() during that wait finds the copy and deletes it.
  tempPath_ = path;
  std::exception_ptr failure;
  try {
    QCoro::Task<void> playing = player().play(path);
    co_await std::move(playing);
  } catch (...) {
    failure = std::current_exception();
  }
  // Gone: its stop took the copy away.
  if (!alive) co_return;
  if (failure) {
    relayLog(QStringLiteral("voice play failed: ") + logType(failure));
    // The bytes travel in the exception because toggle() deletes the copy on failure through
    // stop().
    throw UnplayableAudio(bytes);
  }
  relayLog(QStringLiteral("voice play %1 B").arg(bytes.size()));
  if (generation_ == generation) playing_ = true;
}

void VoicePlayback::stop() {
  ++generation_;
  pendingStop_.cancel();
  // The fields are cleared before changed() goes out, so listeners already see the idle state. The
  // file goes last, after the player was paused.
  const QString taken = std::exchange(tempPath_, QString());
  const bool hadKey = key_.has_value();
  key_.reset();
  loading_ = false;
  playing_ = false;
  if (hadKey) notify();
  if (player_) player_->pause();
  deleteQuietly(taken);
}

void VoicePlayback::ended() {
  // The decrypted copy goes as soon as it was heard; a replay loads again.
  if (key_ && !loading_) stop();
}

void VoicePlayback::keepOnly(const QList<std::optional<MediaInfo>>& onScreen) {
  if (!key_) return;
  for (const std::optional<MediaInfo>& media : onScreen) {
    if (media && media->url == *key_) return;
  }
  // Copied because another clip may be current by the time the timer fires; that one is then left
  // alone.
  const QString leaving = *key_;
  pendingStop_ = clock_.startTimer(0, [this, leaving] {
    if (key_ == leaving) stop();
  });
}

void VoicePlayback::dispose() {
  if (disposed_) return;
  disposed_ = true;
  // Needs player_ still in place to pause it, so the player is dropped afterwards.
  stop();
  if (player_) {
    disconnect(player_.get(), nullptr, this, nullptr);
    player_->dispose();
    player_.reset();
  }
}

}  // namespace velaro::app::voice

#include "moc_voice_playback.cpp"
