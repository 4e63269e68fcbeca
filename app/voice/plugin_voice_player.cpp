/*
 * Plays a local file through QMediaPlayer and turns its signals into a load that can be awaited: a
 * status change or an error fires the wakeup, and play() then checks its condition again. The Qt
 * objects sit in one shared block that a suspended play() holds as well, so dispose() can let go
 * of it during the wait. After disposal play() throws, while pause() and resume() do nothing.
 */
#include "plugin_voice_player.h"

#include <QUrl>
#include <functional>
#include <stdexcept>

namespace velaro::app::voice {

PluginVoicePlayer::PluginVoicePlayer(Clock& clock) : clock_(clock), platform_(std::make_shared<Platform>()) {
  Platform& made = *platform_;
  made.player.setAudioOutput(&made.output);
  connect(&made.player, &QMediaPlayer::mediaStatusChanged, this,
          [this, &made](QMediaPlayer::MediaStatus status) {
            emit made.wakeup.woke();
            if (status == QMediaPlayer::EndOfMedia) emit completed();
          });
  // Bound to the wakeup inside the shared block, so an error still wakes a play() that outlived
  // this object; the status connection above ends with the object.
  connect(&made.player, &QMediaPlayer::errorOccurred, &made.wakeup,
          [&made](QMediaPlayer::Error, const QString& text) {
            // play() recognises a failure by a non-empty text, so an error that brings none is
            // given one.
            made.error = text.isEmpty() ? QStringLiteral("playback failed") : text;
            emit made.wakeup.woke();
          });
}

PluginVoicePlayer::~PluginVoicePlayer() { dispose(); }

QCoro::Task<void> PluginVoicePlayer::play(QString path) {
  if (!platform_) throw std::runtime_error("the player is disposed");
  // The copy in the coroutine's frame keeps the block alive when dispose() resets the member
  // during the wait.
  const std::shared_ptr<Platform> held = platform_;
  Platform& platform = *held;
  // An error left from the previous clip would end the wait at once.
  platform.error.clear();
  platform.player.setSource(QUrl::fromLocalFile(path));
  // Named: GCC 12 destroys a lambda written inside co_await twice.
  const std::function<bool()> loaded = [&platform] {
    const QMediaPlayer::MediaStatus status = platform.player.mediaStatus();
    return platform.disposed || !platform.error.isEmpty() || status == QMediaPlayer::InvalidMedia ||
           status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia;
  };
  QCoro::Task<bool> waiting = waitFor(platform.wakeup, clock_, kPlayerLoadMs, loaded);
  // True only means that the wait was answered, be it by a loaded clip, an invalid one, an error
  // or disposal; the checks below tell these apart.
  const bool answered = co_await std::move(waiting);
  // Nothing of the player itself is touched once it was disposed meanwhile.
  if (platform.disposed) throw std::runtime_error("the player is disposed");
  if (!answered) throw std::runtime_error("the player did not load the clip");
  if (!platform.error.isEmpty()) throw std::runtime_error(platform.error.toStdString());
  if (platform.player.mediaStatus() == QMediaPlayer::InvalidMedia)
    throw std::runtime_error("the clip cannot be played");
  platform.player.play();
}

void PluginVoicePlayer::pause() {
  if (platform_) platform_->player.pause();
}

void PluginVoicePlayer::resume() {
  if (platform_) platform_->player.play();
}

void PluginVoicePlayer::dispose() {
  // The destructor calls this too, so a second call must find nothing to do.
  if (!platform_) return;
  // A play() still waiting gives up at its next wake-up or its time limit.
  platform_->disposed = true;
  platform_.reset();
}

}  // namespace velaro::app::voice
