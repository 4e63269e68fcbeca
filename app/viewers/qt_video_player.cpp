/*
 * Plays local video files through Qt Multimedia behind the VideoPlayer interface. Changes in the
 * player, the audio output and the video sink all end in the one changed signal, after which the
 * getters read the current values straight from the Qt objects. Opening is the exception: open
 * waits on opening_, which settleOpening answers from the status and error handlers, or the
 * destructor when the player goes first.
 */
#include <QAudioOutput>
#include <QMediaPlayer>
#include <QSize>
#include <QUrl>
#include <QVideoSink>
#include <memory>
#include <stdexcept>

#include "relay_client/one_shot.h"
#include "viewers/video_player.h"

namespace velaro::app {
namespace {

class QtVideoPlayer final : public VideoPlayer {
 public:
  QtVideoPlayer() {
    player_.setAudioOutput(&audio_);
    connect(&player_, &QMediaPlayer::playbackStateChanged, this, [this] { emit changed(); });
    connect(&player_, &QMediaPlayer::positionChanged, this, [this] { emit changed(); });
    connect(&player_, &QMediaPlayer::durationChanged, this, [this] { emit changed(); });
    connect(&player_, &QMediaPlayer::metaDataChanged, this, [this] { emit changed(); });
    connect(&audio_, &QAudioOutput::volumeChanged, this, [this] { emit changed(); });
    connect(&player_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
      // Recorded before changed goes out, so listeners already see the end of the video.
      if (status == QMediaPlayer::EndOfMedia) completed_ = true;
      settleOpening();
      emit changed();
    });
    connect(&player_, &QMediaPlayer::errorOccurred, this, [this] { settleOpening(); });
  }

  // A player closed while its file still loads ends the open with a failure
  // instead of leaving it waiting for a signal that never comes.
  ~QtVideoPlayer() override {
    *alive_ = false;
    // The flag is cleared first, so an open resumed by this failure already finds the player
    // marked as gone.
    opening_.fail(std::make_exception_ptr(std::runtime_error("the player was closed")));
  }

  // Touches nothing of the player once it resumes: it may be gone by then.
  QCoro::Task<void> open(QString path) override {
    if (!player_.isAvailable()) throw std::runtime_error("no video playback on this system");
    const std::shared_ptr<bool> alive = alive_;
    opening_ = OneShot<bool>();
    // A local copy that shares the answer with opening_, so the wait does not depend on the
    // member.
    const OneShot<bool> opened = opening_;
    player_.setSource(QUrl::fromLocalFile(path));
    // Also asked directly, in case the status is already decided and no further signal follows.
    settleOpening();
    co_await opened;
    // Covers a player destroyed after the answer was given but before this coroutine resumed.
    if (!*alive) throw std::runtime_error("the player was closed");
  }
  void play() override {
    completed_ = false;
    player_.play();
  }
  void pause() override { player_.pause(); }
  QCoro::Task<void> seek(qint64 ms) override {
    // A seek leaves the end of the video, so it no longer counts as completed.
    completed_ = false;
    player_.setPosition(ms);
    co_return;
  }
  void setVolume(qreal volume) override { audio_.setVolume(static_cast<float>(volume)); }
  bool playing() const override { return player_.playbackState() == QMediaPlayer::PlayingState; }
  bool completed() const override { return completed_; }
  qint64 positionMs() const override { return player_.position(); }
  qint64 durationMs() const override { return player_.duration(); }
  qreal volume() const override { return audio_.volume(); }
  qreal aspect() const override {
    const QSize size = player_.videoSink() ? player_.videoSink()->videoSize() : QSize();
    // Without a sink or a known video size the height is not positive and the aspect is 0; 1920 by
    // 1080 gives about 1.78.
    return size.height() > 0 ? static_cast<qreal>(size.width()) / size.height() : 0;
  }
  void setVideoSink(QVideoSink* sink) override {
    // The previous sink may live on, and its size changes must no longer count as this player's. A
    // null sink only detaches.
    QObject::disconnect(sinkSize_);
    player_.setVideoSink(sink);
    if (sink) sinkSize_ = connect(sink, &QVideoSink::videoSizeChanged, this, [this] { emit changed(); });
  }

 private:
  // Answers the open under way once the file has loaded or failed to.
  void settleOpening() {
    // Errors are tested first, since a failed load may also leave the loading state. This runs on
    // every status change, so opening_ is answered again long after the open has ended.
    if (player_.error() != QMediaPlayer::NoError || player_.mediaStatus() == QMediaPlayer::InvalidMedia) {
      opening_.fail(std::make_exception_ptr(std::runtime_error(player_.errorString().toStdString())));
    } else if (player_.mediaStatus() != QMediaPlayer::LoadingMedia && player_.mediaStatus() != QMediaPlayer::NoMedia) {
      opening_.set(true);
    }
  }

  QMediaPlayer player_;
  QAudioOutput audio_;
  bool completed_ = false;
  QMetaObject::Connection sinkSize_;
  OneShot<bool> opening_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace

std::unique_ptr<VideoPlayer> makeQtVideoPlayer() { return std::make_unique<QtVideoPlayer>(); }

}  // namespace velaro::app
