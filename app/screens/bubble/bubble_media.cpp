/*
 * Loads, decodes and opens the attachment of one bubble and reports changes through changed().
 * shown() starts what may load unasked, tap() and toggleVoice() what the user asks for; longer
 * work runs in detached coroutines that wait and then update the state. Decoded pictures go into
 * the cache reached through access_, so a loaded picture counts only while that cache holds it.
 * The object can be destroyed or given another url during a wait, so the coroutines keep a copy of
 * alive_ and test it before they touch members again.
 */
#include "screens/bubble/bubble_media.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cmath>

#include "l10n/localisation.h"
#include "media/blob_errors.h"
#include "media/video_thumb_cache.h"
#include "network/error_text.h"
#include "runtime/detached.h"
#include "runtime/log.h"
#include "ui/feedback.h"

namespace velaro::app {
namespace {

// Keeps a thumbnail's cache entry apart from the full picture's, which is keyed by the bare url.
const QString kThumbPrefix = QStringLiteral("thumb ");

void removeFolderOf(const QString& path) {
  // The empty check matters: an empty path would stand for the current directory, which would then
  // be deleted with all it holds.
  if (!path.isEmpty()) QDir(QFileInfo(path).path()).removeRecursively();
}

// The bytes at the path the user picks; false when the dialog was cancelled.
QCoro::Task<bool> saveBytesAs(QByteArray bytes, QString name, media::SaveTargetPicker pick) {
  const std::optional<QString> target = co_await pick(name);
  if (!target) co_return false;
  QSaveFile file(*target);
  // QSaveFile writes to a temporary file and replaces the target only on commit(), so a failed or
  // short write leaves an existing file as it was.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    throw std::runtime_error(file.errorString().toStdString());
  }
  co_return true;
}

// Every risk other than executable gets the wording for a voice clip.
ConfirmRequest riskQuestion(media::OpenRisk risk) {
  if (risk == media::OpenRisk::executable) {
    return {.title = t(QStringLiteral("打开可执行文件？")),
            .content = t(QStringLiteral("这个文件能在电脑上运行程序。只打开你信任的人发来的文件。")),
            .confirmLabel = t(QStringLiteral("仍然打开")),
            .destructive = true};
  }
  return {.title = t(QStringLiteral("无法在应用内播放")),
          .content = t(QStringLiteral("用系统中的其他应用打开这段语音？")),
          .confirmLabel = t(QStringLiteral("打开"))};
}

}  // namespace

BubbleMedia::BubbleMedia(std::shared_ptr<const MediaAccess> access, MediaInfo media, int width,
                         QObject* parent)
    : QObject(parent), access_(std::move(access)), media_(std::move(media)), width_(width) {
  if (access_->videoThumbs) {
    // The handler does not look at which clip the change concerns: a video without an embedded
    // thumbnail passes on each one.
    connect(access_->videoThumbs, &VideoThumbCache::changed, this, [this] {
      if (media_.kind == u"video" && media_.thumb.isEmpty()) emit changed();
    });
  }
}

// Clears the flag that waiting coroutines share, so they stop before they use the destroyed
// object.
BubbleMedia::~BubbleMedia() {
  *alive_ = false;
  if (burning_) forgetPictures();
}

void BubbleMedia::forgetPictures() const {
  access_->pictures->remove(pictureKey());
  access_->pictures->remove(kThumbPrefix + media_.url);
}

void BubbleMedia::setInfo(MediaInfo media, int width) {
  const bool same = media.url == media_.url;
  // This must come before media_ is replaced, because the cache keys are built from the old url.
  if (!same && burning_) forgetPictures();
  media_ = std::move(media);
  width_ = width;
  // With the same url the load state and the cached pictures stay, and a new width only counts for
  // later decodes.
  if (same) return;
  // Work still running for the old url finds it changed and drops its result.
  state_ = State::idle;
  failed_ = false;
  thumbDecodes_.reset();
  emit changed();
}

bool BubbleMedia::isPicture() const { return media_.kind == u"image"; }

BubbleMedia::State BubbleMedia::state() const {
  // If the cache no longer holds the picture, callers see idle although state_ still says shown;
  // shown() and tap() check the cache too and can load it again.
  if (state_ == State::shown && !access_->pictures->contains(pictureKey())) return State::idle;
  return state_;
}

QString BubbleMedia::stateName(State state) {
  switch (state) {
    case State::idle:
      return QStringLiteral("idle");
    case State::loading:
      return QStringLiteral("loading");
    case State::shown:
      return QStringLiteral("shown");
    case State::failed:
      return QStringLiteral("failed");
    case State::expired:
      return QStringLiteral("expired");
  }
  return {};
}

void BubbleMedia::setState(State state) {
  if (state_ == state) return;
  state_ = state;
  emit changed();
}

QImage BubbleMedia::decoded(const QString& key, const QByteArray& bytes) const {
  if (bytes.isEmpty()) return {};
  // Logical width times pixel ratio, rounded up so the picture is not decoded too small: 221 at
  // 1.5 is 331.5, so 332.
  const int width = static_cast<int>(std::ceil(width_ * access_->pixelRatio));
  // Pictures are cached by their media's url; one without cannot be told apart.
  if (media_.url.isEmpty()) return decodePicture(bytes, width);
  if (std::optional<QImage> cached = access_->pictures->find(key)) return *cached;
  QImage picture = decodePicture(bytes, width);
  access_->pictures->put(key, picture);
  return picture;
}

QImage BubbleMedia::picture() const {
  if (isPicture()) {
    if (std::optional<QImage> full = access_->pictures->find(pictureKey())) return *full;
  }
  QByteArray thumb = media_.thumb;
  if (thumb.isEmpty() && media_.kind == u"video" && access_->videoThumbs) {
    // The made frame is decoded under the same key as an embedded thumbnail, so forgetPictures()
    // clears either one.
    thumb = access_->videoThumbs->thumbBytes(media_);
  }
  return decoded(kThumbPrefix + media_.url, thumb);
}

bool BubbleMedia::hasPicture() const {
  if (access_->pictures->contains(pictureKey())) return true;
  // The answer is remembered until setInfo() brings a new url, so repeated calls do not decode
  // again. Only the embedded thumbnail counts, not a frame from the video cache.
  if (!thumbDecodes_) thumbDecodes_ = !decoded(kThumbPrefix + media_.url, media_.thumb).isNull();
  return *thumbDecodes_;
}

qint64 BubbleMedia::durationMs() const {
  if (access_->videoThumbs) return access_->videoThumbs->durationOf(media_);
  return std::max<qint64>(media_.duration_ms, 0);
}

bool BubbleMedia::working() const { return access_->videoThumbs && access_->videoThumbs->working(media_); }

void BubbleMedia::shown() {
  // Loading stops a second load from starting. Failed and expired stop a retry each time the
  // bubble comes back on screen; a failed picture waits for a tap.
  if (state_ == State::loading || state_ == State::failed || state_ == State::expired) return;
  if (media_.kind == u"video") {
    if (access_->videoThumbs) access_->videoThumbs->ensure(media_);
    return;
  }
  if (isPicture() && access_->pictures->contains(pictureKey())) return;
  const bool sticker = isPicture() && media_.sticker;
  // Stickers load through open and so skip the auto-download rules; without open they take the
  // branch below like other pictures.
  if (sticker && access_->open) {
    startDetached(loadPicture(false), QStringLiteral("sticker"));
  } else if ((isPicture() || (media_.kind == u"audio" && !autoStarted_)) && access_->autoOpen) {
    autoStarted_ = true;
    startDetached(autoLoad(), QStringLiteral("auto download"));
  }
}

QCoro::Task<void> BubbleMedia::autoLoad() {
  // The copied pointer keeps the flag readable after the object is gone, and url records which
  // attachment this load belongs to.
  const std::shared_ptr<bool> alive = alive_;
  const QString url = media_.url;
  const bool picture = isPicture();
  if (picture) setState(State::loading);
  std::optional<QByteArray> bytes;
  std::exception_ptr failure;
  try {
    bytes = co_await access_->autoOpen(media_);
  } catch (...) {
    // The exception is stored so that the check for a destroyed object or a changed url comes
    // first, for success and failure alike.
    failure = std::current_exception();
  }
  if (!*alive || media_.url != url) co_return;
  if (failure) {
    try {
      std::rethrow_exception(failure);
    } catch (const BlobExpired&) {
      // This marks clips as well as pictures, so toggleVoice() can answer without another
      // download. Other failures leave a clip's state alone.
      setState(State::expired);
      co_return;
    } catch (...) {
      relayLog(QStringLiteral("auto download failed: ") + logType(failure));
    }
    if (picture) setState(State::failed);
    co_return;
  }
  // A clip's bytes are dropped here; only pictures are decoded and cached by this class.
  if (!picture) co_return;
  if (bytes)
    access_->pictures->put(pictureKey(),
                           decodePicture(*bytes, static_cast<int>(std::ceil(width_ * access_->pixelRatio))));
  // No bytes means the rules did not allow the load. That, or a picture missing from the cache
  // after put(), goes back to idle, where a tap can still load it.
  setState(bytes && access_->pictures->contains(pictureKey()) ? State::shown : State::idle);
}

void BubbleMedia::tap() {
  // Taps during a load are dropped, so the same attachment is not fetched twice at once.
  if (state_ == State::loading) return;
  if (state_ == State::expired) {
    snack(QStringLiteral("文件已过期"));
    return;
  }
  if (isPicture()) {
    // The cache decides, not state_: a picture another bubble loaded under the same url opens at
    // once, and one that was dropped loads again.
    if (!access_->pictures->contains(pictureKey()) && access_->open) {
      startDetached(loadPicture(true), QStringLiteral("open picture"));
    } else if (access_->open && access_->fileViewers && !media_.sticker && !burning_) {
      // A picture no media viewer shows opens on its own, full screen.
      startDetached(showPicture(), QStringLiteral("show picture"));
    }
    return;
  }
  if (access_->openFile && access_->files && !burning_) startDetached(openFile(), QStringLiteral("open file"));
}

QCoro::Task<void> BubbleMedia::loadPicture(bool byTap) {
  const std::shared_ptr<bool> alive = alive_;
  const QString url = media_.url;
  setState(State::loading);
  QByteArray bytes;
  std::exception_ptr failure;
  try {
    bytes = co_await access_->open(media_);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!*alive || media_.url != url) co_return;
  if (failure) {
    fail(failure, byTap);
    co_return;
  }
  access_->pictures->put(pictureKey(),
                         decodePicture(bytes, static_cast<int>(std::ceil(width_ * access_->pixelRatio))));
  // Looking in the cache after put() makes sure that shown is not set for a picture that cannot be
  // drawn.
  if (access_->pictures->contains(pictureKey())) {
    setState(State::shown);
  } else {
    if (byTap) snack(QStringLiteral("无法显示图片"));
    setState(State::failed);
  }
}

QCoro::Task<void> BubbleMedia::showPicture() {
  const std::shared_ptr<bool> alive = alive_;
  media::InAppFileViewers* viewers = access_->fileViewers;
  QByteArray bytes;
  std::exception_ptr failure;
  try {
    // The bytes are fetched again because the cache holds only the picture decoded for the
    // bubble's width. state_ stays as it is, so the bubble keeps its picture meanwhile.
    bytes = co_await access_->open(media_);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!*alive) co_return;
  if (failure) {
    fail(failure, true);
    co_return;
  }
  co_await viewers->showImage(std::move(bytes));
}

QCoro::Task<void> BubbleMedia::openFile() {
  const std::shared_ptr<bool> alive = alive_;
  const QString url = media_.url;
  // A copy, since setInfo() may replace media_ during the waits below.
  const MediaInfo media = media_;
  setState(State::loading);
  QString path;
  std::exception_ptr failure;
  try {
    path = co_await access_->openFile(media);
  } catch (...) {
    failure = std::current_exception();
  }
  // The file may have arrived although nobody wants it any more. This coroutine owns its folder
  // and deletes it; after a failed download path is empty and nothing is removed.
  if (!*alive || media_.url != url) {
    removeFolderOf(path);
    co_return;
  }
  if (failure) {
    fail(failure, true);
    co_return;
  }
  // The download is over, so the bubble stops showing loading before openAt() waits, which may
  // include a question to the user.
  setState(State::idle);
  media::OpenFallback fallback = media::OpenFallback::declined;
  try {
    fallback = co_await access_->files->openAt(path, media, confirm());
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // The folder goes even when the bubble is gone; only the message needs a living object.
    removeFolderOf(path);
    if (*alive) fail(failure, true);
    co_return;
  }
  // The system's application reads the copy later; every other way is done with it.
  if (fallback == media::OpenFallback::none) co_return;
  // handOn() is awaited, not detached, because it still reads or copies the file at path; the
  // folder may go only after it returns.
  if (*alive) co_await handOn(fallback, path, {});
  removeFolderOf(path);
}

void BubbleMedia::toggleVoice(voice::VoicePlayback& playback, voice::VoicePlayback::Load load) {
  if (state_ == State::expired) {
    snack(QStringLiteral("文件已过期"));
    return;
  }
  // The coroutine keeps a bare pointer to the playback, which must therefore outlive it.
  startDetached(play(&playback, std::move(load)), QStringLiteral("voice clip"));
}

QCoro::Task<void> BubbleMedia::play(voice::VoicePlayback* playback, voice::VoicePlayback::Load load) {
  const std::shared_ptr<bool> alive = alive_;
  const MediaInfo media = media_;
  if (failed_) {
    failed_ = false;
    emit changed();
  }
  const bool playingNow = playback->currentKey() == media.url && playback->playing();
  // A muted device still plays: the user hears of it and turns it up.
  if (!playingNow && co_await playback->volumeIsZero() && *alive) {
    snack(QStringLiteral("媒体音量为 0，请调高音量"));
  }
  if (!*alive) co_return;
  std::exception_ptr failure;
  try {
    co_await playback->toggle(media, std::move(load));
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure || !*alive) co_return;
  // Filled in a catch block and used after it, because co_await is not allowed inside a handler.
  std::optional<QByteArray> unplayable;
  // Sorts the failure three ways: audio the player cannot play brings its bytes along for another
  // application, expiry is final, and everything else sets failed_ and offers a retry.
  try {
    std::rethrow_exception(failure);
  } catch (const voice::UnplayableAudio& audio) {
    unplayable = audio.bytes();
  } catch (const BlobExpired&) {
    setState(State::expired);
    co_return;
  } catch (...) {
    relayLog(QStringLiteral("voice open failed: ") + logType(failure));
  }
  if (!unplayable) {
    failed_ = true;
    emit changed();
    snack(QStringLiteral("播放失败，点击重试"));
    co_return;
  }
  if (!access_->files) co_return;
  media::OpenFallback fallback = media::OpenFallback::declined;
  try {
    fallback = co_await access_->files->openBytes(*unplayable, media, confirm(), true);
  } catch (...) {
    failure = std::current_exception();
    if (*alive) snack(t(QStringLiteral("打开失败：{p0}"), {{QStringLiteral("p0"), errorText(failure)}}));
    co_return;
  }
  if (*alive) co_await handOn(fallback, {}, *unplayable);
}

// Carries on with a file the system did not open. It lies at path, or in bytes when path is empty.
QCoro::Task<void> BubbleMedia::handOn(media::OpenFallback fallback, QString path, QByteArray bytes) {
  // With none the file has already been passed on, and with declined nothing more is to happen.
  if (fallback == media::OpenFallback::none || fallback == media::OpenFallback::declined) co_return;
  const std::shared_ptr<bool> alive = alive_;
  const bool inApp = fallback == media::OpenFallback::pdfViewer || fallback == media::OpenFallback::textViewer;
  if (inApp && access_->fileViewers) {
    if (!path.isEmpty()) {
      QFile file(path);
      if (!file.open(QIODevice::ReadOnly)) {
        snack(t(QStringLiteral("打开失败：{p0}"), {{QStringLiteral("p0"), file.errorString()}}));
        co_return;
      }
      // The viewer gets the whole content, not the path, because it runs detached and the caller
      // deletes the folder once this returns.
      bytes = file.readAll();
    }
    media::InAppFileViewers& viewers = *access_->fileViewers;
    const MediaInfo media = media_;
    if (fallback == media::OpenFallback::pdfViewer) {
      startDetached(viewers.showPdf(std::move(bytes), media), QStringLiteral("pdf viewer"));
    } else {
      startDetached(viewers.showText(std::move(bytes), media), QStringLiteral("text viewer"));
    }
    co_return;
  }
  // No viewer of its own here: whatever the system cannot open is offered for saving.
  snack(QStringLiteral("手机上没有能打开这种文件的应用，已改为保存"));
  if (!access_->pickSaveTarget) co_return;
  const QString name = media_.name;
  bool saved = false;
  std::exception_ptr failure;
  try {
    // Both ways wait until the copy is written, so the caller can delete the source afterwards. A
    // cancelled dialog gives false and shows no message.
    saved = path.isEmpty() ? co_await saveBytesAs(std::move(bytes), name, access_->pickSaveTarget)
                           : co_await media::saveFileAs(path, name, access_->pickSaveTarget);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!*alive) co_return;
  if (failure) {
    snack(t(QStringLiteral("保存失败：{p0}"), {{QStringLiteral("p0"), errorText(failure)}}));
  } else if (saved) {
    snack(QStringLiteral("已保存"));
  }
}

// Expiry shows no message here, even after a tap; the next tap() reports it. Other failures speak
// up only when the user asked for the load.
void BubbleMedia::fail(const std::exception_ptr& failure, bool byTap) {
  try {
    std::rethrow_exception(failure);
  } catch (const BlobExpired&) {
    setState(State::expired);
    return;
  } catch (...) {
  }
  setState(State::failed);
  if (byTap) snack(t(QStringLiteral("打开失败：{p0}"), {{QStringLiteral("p0"), errorText(failure)}}));
}

void BubbleMedia::snack(const QString& text) const {
  if (access_->ui) showSnack(*access_->ui, text);
}

media::ConfirmOpen BubbleMedia::confirm() const {
  if (!access_->ui) return {};
  UiHost* ui = access_->ui;
  // Captures ui and not this, so the question can still be answered after the bubble is gone; the
  // UiHost must outlive it.
  return [ui](media::OpenRisk risk) -> QCoro::Task<bool> {
    const ConfirmRequest request = riskQuestion(risk);
    const std::optional<bool> answer = co_await showConfirmDialog(*ui, request);
    // A dialog closed without an answer counts as no.
    co_return answer.value_or(false);
  };
}

}  // namespace velaro::app

#include "moc_bubble_media.cpp"
