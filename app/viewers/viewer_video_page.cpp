/*
 * Plays one video for a viewer page and keeps the slider, timers and temporary copy in step with
 * the player. Bytes pass through load, which writes them to a file, while a given file goes
 * straight on; both reach openPlayer, whose success sets ready_ and whose failure goes to fail.
 * Until ready_ is set the playback controls do nothing. While scrubbing, dragAt_ stands in for the
 * player's position until finishDrag's seek is done. Coroutines that touch the page after waiting
 * first check their copy of alive_, since the page can be destroyed meanwhile.
 */
#include "viewers/viewer_video_page.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QVideoSink>
#include <algorithm>
#include <exception>
#include <utility>

#include "chat_format/time_labels.h"
#include "network/error_text.h"
#include "runtime/detached.h"
#include "runtime/log.h"
#include "store/private_temp.h"

namespace velaro::app {
namespace {

// 64 hexadecimal digits from the system's secure generator.
QString randomName() {
  QString name;
  for (int i = 0; i < 8; ++i)
    name += QStringLiteral("%1").arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
  return name;
}

}  // namespace

VideoPageServices videoPageServices(Clock& clock, media::ChatFileOpener* files) {
  return {.clock = clock,
          .makePlayer = makeQtVideoPlayer,
          .tempFolder = appTempDirectoryPath,
          .files = files};
}

ViewerVideoPage::ViewerVideoPage(VideoPageServices services, MediaInfo media, QObject* parent)
    : QObject(parent), services_(std::move(services)), media_(std::move(media)) {}

ViewerVideoPage::~ViewerVideoPage() {
  *alive_ = false;
  // The player goes before the copy it may still have open.
  player_.reset();
  if (!ownCopy_.isEmpty()) QFile::remove(ownCopy_);
}

QString ViewerVideoPage::extensionOf(const MediaInfo& media) {
  const qsizetype dot = media.name.lastIndexOf(QLatin1Char('.'));
  // "clip.MP4" gives "mp4"; ".mp4" and "clip." have no usable name or suffix around the dot and
  // fall through to the MIME type.
  if (dot > 0 && dot < media.name.size() - 1) {
    const QString suffix = media.name.mid(dot + 1).toLower();
    static const QRegularExpression kShort(QStringLiteral("^[a-z0-9]{1,5}$"));
    if (kShort.match(suffix).hasMatch()) return suffix;
  }
  if (media.mime == u"video/quicktime") return QStringLiteral("mov");
  if (media.mime == u"video/webm") return QStringLiteral("webm");
  if (media.mime == u"video/x-matroska") return QStringLiteral("mkv");
  if (media.mime == u"video/3gpp") return QStringLiteral("3gp");
  return QStringLiteral("mp4");
}

QString ViewerVideoPage::copyFolder(const QString& tempFolder) {
  const QString folder = tempFolder + QStringLiteral("/viewer_video");
  // Copies a run left behind go before its first video is written.
  static bool emptied = false;
  // The flag lasts for the process, so later pages do not wipe copies that earlier ones still
  // play.
  if (!emptied) {
    emptied = true;
    QDir(folder).removeRecursively();
  }
  makePrivateFolder(folder);
  return folder;
}

void ViewerVideoPage::setBytes(QByteArray bytes) {
  if (started_ || bytes.isEmpty()) return;
  started_ = true;
  startDetached(load(std::move(bytes)), QStringLiteral("viewer video"));
}

void ViewerVideoPage::setFile(QString path) {
  if (started_ || path.isEmpty()) return;
  started_ = true;
  // Kept for openOutside. ownCopy_ stays empty here, which is what protects the given file from
  // being deleted with the page.
  file_ = path;
  emit fileKnown(path);
  startDetached(openPlayer(std::move(path)), QStringLiteral("viewer video"));
}

void ViewerVideoPage::setActive(bool active) {
  if (active == active_) return;
  active_ = active;
  // A page left pauses; coming back does not resume it.
  if (!active) pause();
}

void ViewerVideoPage::setControlsVisible(bool visible) {
  if (visible == controlsVisible_) return;
  controlsVisible_ = visible;
  scheduleHide();
  emit changed();
}

QCoro::Task<void> ViewerVideoPage::load(QByteArray bytes) {
  const std::shared_ptr<bool> alive = alive_;
  // Kept before the write, so that the video can still be opened elsewhere when writing fails.
  keptBytes_ = bytes;
  try {
    const QString path =
        copyFolder(services_.tempFolder()) + QLatin1Char('/') + randomName() + QLatin1Char('.') + extensionOf(media_);
    writePrivateFile(path, bytes);
    ownCopy_ = path;
    emit fileKnown(path);
  } catch (const std::exception& failure) {
    fail(QString::fromUtf8(failure.what()));
    co_return;
  }
  co_await openPlayer(ownCopy_);
}

QCoro::Task<void> ViewerVideoPage::openPlayer(QString path) {
  const std::shared_ptr<bool> alive = alive_;
  std::unique_ptr<VideoPlayer> player = services_.makePlayer ? services_.makePlayer() : nullptr;
  if (!player) {
    fail(QStringLiteral("no player"));
    co_return;
  }
  VideoPlayer* opening = player.get();
  // Stored before the file is open so that attach can reach it; ready_ is still false and holds
  // back the controls.
  player_ = std::move(player);
  if (sink_) player_->setVideoSink(sink_);
  std::exception_ptr failure;
  try {
    co_await opening->open(path);
  } catch (...) {
    failure = std::current_exception();
  }
  // Checked before either outcome is handled, as both use members of the page.
  if (!*alive) co_return;
  if (failure) {
    fail(errorText(failure));
    co_return;
  }
  connect(opening, &VideoPlayer::changed, this, &ViewerVideoPage::onPlayerChanged);
  ready_ = true;
  emit changed();
  if (active_) play();
}

void ViewerVideoPage::fail(const QString& reason) {
  qDebug().noquote() << QStringLiteral("ViewerVideoPage: ") + QStringLiteral("视频无法播放") + QStringLiteral(": ") + reason;
  player_.reset();
  if (!ownCopy_.isEmpty()) {
    QFile::remove(ownCopy_);
    ownCopy_.clear();
  }
  failed_ = true;
  emit changed();
}

QString ViewerVideoPage::state() const {
  if (failed_) return QStringLiteral("failed");
  return ready_ ? QStringLiteral("ready") : QStringLiteral("loading");
}

// At least 1, so the slider has a range even while the duration is unknown; lengthText shows the
// real 0 instead.
qint64 ViewerVideoPage::length() const { return std::max<qint64>(player_ && ready_ ? player_->durationMs() : 0, 1); }

qint64 ViewerVideoPage::position() const {
  const qint64 at = dragAt_ ? *dragAt_ : (player_ && ready_ ? player_->positionMs() : 0);
  return std::clamp<qint64>(at, 0, length());
}

QString ViewerVideoPage::positionText() const { return videoClock(position()); }

QString ViewerVideoPage::lengthText() const { return videoClock(player_ && ready_ ? player_->durationMs() : 0); }

void ViewerVideoPage::play() {
  if (!player_ || !ready_) return;
  player_->play();
  scheduleHide();
}

void ViewerVideoPage::pause() {
  if (!player_ || !ready_) return;
  hideTimer_.cancel();
  player_->pause();
}

void ViewerVideoPage::togglePlay() {
  if (playing()) {
    pause();
  } else {
    play();
  }
}

void ViewerVideoPage::toggleMute() {
  if (!player_ || !ready_) return;
  player_->setVolume(player_->volume() == 0 ? 1 : 0);
  scheduleHide();
}

void ViewerVideoPage::scheduleHide() {
  // Cancelled even when no new countdown follows, so hiding the controls also stops the old one.
  // The conditions are tested again when the timer fires, as a drag or pause may have come in
  // between.
  hideTimer_.cancel();
  if (!controlsVisible_ || !autoHide_) return;
  hideTimer_ = services_.clock.startTimer(kHideAfterMs, [this] {
    if (controlsVisible_ && !dragAt_ && playing()) emit hideChrome();
  });
}

void ViewerVideoPage::dragStart(qint64 ms) {
  if (!player_ || !ready_) return;
  hideTimer_.cancel();
  wasPlaying_ = player_->playing();
  if (wasPlaying_) player_->pause();
  dragAt_ = ms;
  emit changed();
}

void ViewerVideoPage::dragUpdate(qint64 ms) {
  if (!dragAt_) return;
  dragAt_ = ms;
  // The first move seeks at once and starts the 100 ms interval; later moves overwrite
  // pendingSeek_. With moves at 0, 30 and 60 ms, the first is sought immediately and the third at
  // 100 ms, while the second is dropped.
  if (!seekTimer_.isActive()) {
    seekNow(ms);
    seekTimer_ = services_.clock.startTimer(kSeekEveryMs, [this] { flushSeek(); });
  } else {
    pendingSeek_ = ms;
  }
  emit changed();
}

void ViewerVideoPage::flushSeek() {
  const std::optional<qint64> pending = std::exchange(pendingSeek_, std::nullopt);
  // With nothing pending the timer is not restarted, so the next move seeks without delay.
  if (!pending || !dragAt_) return;
  seekNow(*pending);
  seekTimer_ = services_.clock.startTimer(kSeekEveryMs, [this] { flushSeek(); });
}

void ViewerVideoPage::seekNow(qint64 ms) {
  if (player_) startDetached(player_->seek(ms), QStringLiteral("video seek"));
}

void ViewerVideoPage::dragEnd(qint64 ms) {
  if (!dragAt_) return;
  startDetached(finishDrag(ms), QStringLiteral("video seek"));
}

QCoro::Task<void> ViewerVideoPage::finishDrag(qint64 ms) {
  const std::shared_ptr<bool> alive = alive_;
  // Stops the throttled seeks first, so that none lands after the final one. Released at 10000 ms
  // of a 10000 ms video, the page seeks to 0 and stays paused.
  seekTimer_.cancel();
  pendingSeek_.reset();
  const bool atEnd = ms >= player_->durationMs();
  co_await player_->seek(atEnd ? 0 : ms);
  if (!*alive) co_return;
  // Held until the seek is done, so the slider does not jump back to the old position.
  dragAt_.reset();
  emit changed();
  if (wasPlaying_ && !atEnd && active_) play();
}

void ViewerVideoPage::onPlayerChanged() {
  if (player_ && !rewinding_ && !dragAt_ && player_->completed()) {
    startDetached(rewind(), QStringLiteral("video rewind"));
    emit ended();
  }
  emit changed();
}

QCoro::Task<void> ViewerVideoPage::rewind() {
  const std::shared_ptr<bool> alive = alive_;
  // Raised before pausing, because the pause and the seek can signal changes that would make
  // onPlayerChanged start a second rewind.
  rewinding_ = true;
  hideTimer_.cancel();
  player_->pause();
  co_await player_->seek(0);
  if (*alive) rewinding_ = false;
}

void ViewerVideoPage::openElsewhere() {
  if (services_.files && canOpenElsewhere()) startDetached(openOutside(), QStringLiteral("open video elsewhere"));
}

QCoro::Task<void> ViewerVideoPage::openOutside() {
  media::ChatFileOpener& files = *services_.files;
  // A video that came as bytes is handed over from memory, since fail has removed the page's copy.
  if (!keptBytes_.isEmpty()) {
    co_await files.openBytes(keptBytes_, media_, {});
  } else {
    co_await files.openAt(file_, media_, {});
  }
}

void ViewerVideoPage::attach(QObject* videoSink) {
  // Anything but a video sink becomes null, which stops drawing. A sink that comes before the
  // player is applied by openPlayer.
  sink_ = qobject_cast<QVideoSink*>(videoSink);
  if (player_) player_->setVideoSink(sink_);
}

}  // namespace velaro::app
