/*
 * Plays sound files through Qt Multimedia, one player object per sound. The back end is probed at
 * the first request and the answer kept, so no player is built without a usable one. A player's
 * state is a single flag set by errors, the end of the media or a stop.
 */
#include "platform/sound_output.h"

#include <QAudioOutput>
#include <QDebug>
#include <QMediaFormat>
#include <QMediaPlayer>
#include <QUrl>

namespace velaro::host {
namespace {

class MultimediaSoundPlayer final : public SoundPlayer {
 public:
  MultimediaSoundPlayer(const QString& path, bool loop) {
    // The output is declared before the player, so it is destroyed after the player that uses it.
    player_.setAudioOutput(&output_);
    player_.setLoops(loop ? QMediaPlayer::Infinite : QMediaPlayer::Once);
    // Connected before the source is set, so that an error raised during setup is caught.
    QObject::connect(&player_, &QMediaPlayer::errorOccurred, [this] { finished_ = true; });
    QObject::connect(&player_, &QMediaPlayer::mediaStatusChanged, [this](QMediaPlayer::MediaStatus status) {
      if (status == QMediaPlayer::EndOfMedia || status == QMediaPlayer::InvalidMedia) finished_ = true;
    });
    player_.setSource(QUrl::fromLocalFile(path));
    player_.play();
  }

  bool finished() const override { return finished_; }

  void stop() override {
    finished_ = true;
    player_.stop();
  }

 private:
  QAudioOutput output_;
  QMediaPlayer player_;
  bool finished_ = false;
};

}  // namespace

bool multimediaCanDecode() { return !QMediaFormat().supportedFileFormats(QMediaFormat::Decode).isEmpty(); }

bool MultimediaSoundOutput::backendUsable() {
  if (!backendUsable_) {
    backendUsable_ = backendProbe_();
    if (!*backendUsable_) qWarning().noquote() << "sounds are silent: the media back end decodes no format";
  }
  return *backendUsable_;
}

std::unique_ptr<SoundPlayer> MultimediaSoundOutput::play(const QString& path, bool loop) {
  if (!backendUsable()) return nullptr;
  auto player = std::make_unique<MultimediaSoundPlayer>(path, loop);
  // Catches a failure reported while the player was being made; a later one shows only through
  // finished().
  if (player->finished()) return nullptr;
  return player;
}

}  // namespace velaro::host
