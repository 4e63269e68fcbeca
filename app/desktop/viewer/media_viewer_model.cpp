/*
 * Shows one entry of a request at a time and runs the header's actions on it. The constructor and
 * select() lead to showCurrent(), which fetches or starts the entry's ViewerLoad and makes it
 * shown_. fill() completes the load, and its finished() signal leads to onLoaded(), which decodes
 * the picture or builds the video page. What QML reads as state, failure text and video URL is
 * worked out from shown_ and picture_ on each read. The loads are shared with detached coroutines
 * that may outlive the model, so after a co_await the model is touched only if a QPointer still
 * holds it.
 */
#include "desktop/viewer/media_viewer_model.h"

#include <qcoro/qcorosignal.h>

#include <QFileInfo>
#include <QPointer>
#include <algorithm>
#include <exception>

#include "chat_format/time_labels.h"
#include "l10n/localisation.h"
#include "network/error_text.h"
#include "runtime/detached.h"
#include "store/store_folders.h"
#include "ui/feedback.h"

namespace velaro::app {
namespace {

QString withReason(const QString& text, const QString& reason) { return t(text, {{QStringLiteral("p0"), reason}}); }

// Deletes the whole folder around the file, not just the file, so the file must sit in a folder of
// its own.
void removeFolderOf(const QString& file) {
  try {
    removeFolder(QFileInfo(file).absolutePath());
  } catch (const std::exception&) {
    // Left behind, it is swept with the media temporary folder.
  }
}

// Fills the load's bytes or file; it may end after the viewer went away,
// and a file nobody will show then is deleted at once.
template <class Value>
QCoro::Task<void> fill(std::shared_ptr<ViewerLoad> load, std::function<QCoro::Task<Value>(MediaInfo)> open,
                       MediaInfo media, Value ViewerLoad::*into) {
  std::exception_ptr failure;
  try {
    (*load).*into = co_await open(std::move(media));
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    load->failed = true;
    load->error = errorText(failure);
  }
  // done is set after failed and error but before finished(), so a slot or coroutine woken by the
  // signal reads the final state.
  load->done = true;
  // The destructor sets orphaned only on loads that are not done and deletes the files of finished
  // ones itself, so each file has one side that removes it.
  if (load->orphaned && !load->failed && !load->file.isEmpty()) removeFolderOf(load->file);
  emit load->finished();
}

// Waits for a load that may still be running.
QCoro::Task<void> ended(std::shared_ptr<ViewerLoad> load) {
  // finished() is emitted once per load; waiting for it after done is set would never resume.
  if (!load->done) co_await qCoro(load.get(), &ViewerLoad::finished);
}

}  // namespace

// Members are initialised in the order the header declares them: request_ comes first because
// count() reads it, and index_ precedes strip_, which gets the clamped value. With 5 entries an
// initial of 9 becomes 4. showCurrent() reads entry(), so the request needs at least one entry.
MediaViewerModel::MediaViewerModel(MediaViewerRequest request, UiHost& ui, Clock& clock,
                                   media::SaveTargetPicker pickSaveTarget, std::optional<VideoPageServices> video,
                                   QObject* parent)
    : DialogModel(parent),
      request_(std::move(request)),
      ui_(ui),
      clock_(clock),
      pickSaveTarget_(std::move(pickSaveTarget)),
      index_(std::clamp(request_.initial, 0, std::max(0, count() - 1))),
      strip_(request_.entries, index_),
      videoServices_(std::move(video)) {
  showCurrent();
}

MediaViewerModel::~MediaViewerModel() {
  // The page plays from a file in files_, so it goes before the files are deleted.
  videoPage_.reset();
  for (const auto& [id, load] : files_) {
    if (!load->done) {
      load->orphaned = true;
    } else if (!load->failed) {
      removeFolderOf(load->file);
    }
  }
}

QString MediaViewerModel::subtitle() const {
  const models::Time now = models::timeFromMilliseconds(clock_.nowMs());
  QString line = formatTime(entry().message.at(), now);
  if (count() > 1) line += QStringLiteral(" · %1 / %2").arg(index_ + 1).arg(count());
  return line;
}

bool MediaViewerModel::favorited() const {
  if (!request_.actions.isFavorited) return false;
  // A message whose favourite state has no value counts as not favourited.
  return request_.actions.isFavorited(entry().message).value_or(false);
}

QVariantMap MediaViewerModel::labels() {
  return {{QStringLiteral("reply"), t(QStringLiteral("回复"))},
          {QStringLiteral("favorite"), t(QStringLiteral("收藏"))},
          {QStringLiteral("unfavorite"), t(QStringLiteral("取消收藏"))},
          {QStringLiteral("forward"), t(QStringLiteral("转发"))},
          {QStringLiteral("save"), t(QStringLiteral("保存"))},
          {QStringLiteral("delete"), t(QStringLiteral("删除"))},
          {QStringLiteral("close"), t(QStringLiteral("关闭"))},
          {QStringLiteral("previous"), t(QStringLiteral("上一张"))},
          {QStringLiteral("next"), t(QStringLiteral("下一张"))}};
}

// Without an openFile callback a video goes through load() like a picture, and its bytes are
// fetched instead of a file.
bool MediaViewerModel::asFile(const models::Message& message) const {
  return message.media() && message.media()->kind == u"video" && request_.openFile;
}

std::shared_ptr<ViewerLoad> MediaViewerModel::load(const models::Message& message) {
  std::shared_ptr<ViewerLoad>& kept = bytes_[message.id()];
  // Any kept load is reused, whether running, finished or failed, so an entry's bytes are asked
  // for once per viewer.
  if (!kept) {
    kept = std::make_shared<ViewerLoad>();
    startDetached(fill(kept, request_.open, message.media().value_or(MediaInfo{}), &ViewerLoad::bytes),
                  QStringLiteral("viewer open"));
  }
  return kept;
}

std::shared_ptr<ViewerLoad> MediaViewerModel::loadFile(const models::Message& message) {
  std::shared_ptr<ViewerLoad>& kept = files_[message.id()];
  // A file that failed is asked for again.
  if (!kept || (kept->done && kept->failed)) {
    // A new object replaces the failed one instead of resetting it: shown_ or a waiting save may
    // still hold the old load and keeps seeing its error.
    kept = std::make_shared<ViewerLoad>();
    startDetached(fill(kept, request_.openFile, message.media().value_or(MediaInfo{}), &ViewerLoad::file),
                  QStringLiteral("viewer open file"));
  }
  return kept;
}

void MediaViewerModel::showCurrent() {
  const models::Message& message = entry().message;
  // The load may already be done here, either kept from an earlier visit or finished before the
  // call returned. No signal will follow then, so onLoaded() is called directly below.
  std::shared_ptr<ViewerLoad> next = asFile(message) ? loadFile(message) : load(message);
  picture_ = QImage();
  videoPage_.reset();
  // Must be set before onLoaded(), which ignores a load that is not shown_.
  shown_ = next;
  if (next->done) {
    onLoaded(next);
    return;
  }
  // The lambda holds the load weakly because the connection belongs to the load itself; a shared
  // pointer there would keep it alive through its own connection. With this as context, the
  // connection ends with the viewer.
  connect(next.get(), &ViewerLoad::finished, this, [this, weak = std::weak_ptr<ViewerLoad>(next)] {
    if (const std::shared_ptr<ViewerLoad> load = weak.lock()) onLoaded(load);
  });
  emit contentChanged();
}

void MediaViewerModel::onLoaded(const std::shared_ptr<ViewerLoad>& load) {
  // The user may have stepped on while this load ran. Its result stays in the map for a later
  // visit but must not replace what is shown now.
  if (load != shown_) return;
  const models::Message& message = entry().message;
  // Stepping away and back during one load connects to it twice, so this can run twice for the
  // same load; the check on videoPage_ keeps the second run from replacing the page.
  if (!load->failed && asFile(message) && videoServices_ && !videoPage_) {
    // The desktop shows its controls all the time: no bars to hide.
    videoPage_ = std::make_unique<ViewerVideoPage>(*videoServices_, message.media().value_or(MediaInfo{}));
    videoPage_->setActive(true);
    videoPage_->setFile(load->file);
  }
  if (!load->failed && !asFile(message) && message.media() && message.media()->kind == u"image") {
    // Decoded pictures are cached by message id apart from their bytes, so one the cache has
    // dropped is decoded again from the kept load without another fetch.
    if (std::optional<QImage> kept = pictures_.find(message.id())) {
      picture_ = *kept;
    } else {
      picture_ = decodePicture(load->bytes, kPicturePixels);
      pictures_.put(message.id(), picture_);
    }
  }
  emit contentChanged();
}

QString MediaViewerModel::contentState() const {
  if (!shown_ || !shown_->done) return QStringLiteral("loading");
  if (shown_->failed) return QStringLiteral("failed");
  const MediaInfo media = entry().message.media().value_or(MediaInfo{});
  if (media.kind == u"video") return QStringLiteral("video");
  // Bytes that did not decode, and media that is neither image nor video, leave picture_ null. The
  // load itself succeeded, so failure() gives its own reason for this case.
  if (picture_.isNull()) return QStringLiteral("failed");
  return QStringLiteral("picture");
}

QString MediaViewerModel::failure() const {
  if (contentState() != u"failed") return {};
  const QString reason = shown_->failed ? shown_->error : t(QStringLiteral("不是图片"));
  return withReason(QStringLiteral("打开失败：{p0}"), reason);
}

QVariant MediaViewerModel::placeholder() const {
  const MediaInfo media = entry().message.media().value_or(MediaInfo{});
  if (media.thumb.isEmpty()) return QVariant(QImage());
  return QVariant(decodePicture(media.thumb, ViewerStripListModel::kThumbPixels * 4));
}

QVariant MediaViewerModel::picture() const { return QVariant(picture_); }

QUrl MediaViewerModel::video() const {
  if (contentState() != u"video") return {};
  // Without a file opener a video has no file to play from.
  return shown_->file.isEmpty() ? QUrl() : QUrl::fromLocalFile(shown_->file);
}

void MediaViewerModel::go(int step) { select(index_ + step); }

void MediaViewerModel::select(int index) {
  // Steps past an end stop here: go(-1) at index 0 asks for -1 and changes nothing.
  if (index < 0 || index >= count() || index == index_) return;
  index_ = index;
  zoom_ = 1;
  strip_.setCurrent(index_);
  // index_ is already the new one, since showCurrent() reads entry(); changed() comes last, when
  // the strip and the content have moved too.
  showCurrent();
  emit zoomChanged();
  emit changed();
}

void MediaViewerModel::setZoom(qreal zoom) {
  // Zooming by 1.5 from 4 asks for 6 and gives 5; a further step gives 5 again and emits nothing.
  // Both values are at least 1, so qFuzzyCompare never has to compare against zero.
  const qreal clamped = std::clamp(zoom, qreal(1), kMaxZoom);
  if (qFuzzyCompare(clamped, zoom_)) return;
  zoom_ = clamped;
  emit zoomChanged();
}

// The action and the message are held as copies in the coroutine, so the action can run without
// the viewer once dismiss() has closed it.
QCoro::Task<void> MediaViewerModel::closeThen(std::function<QCoro::Task<void>(models::Message)> action) {
  const models::Message message = entry().message;
  dismiss();
  // The viewer may be gone from here on.
  co_await action(message);
}

void MediaViewerModel::reply() {
  if (canReply()) startDetached(closeThen(request_.actions.reply), QStringLiteral("viewer reply"));
}

void MediaViewerModel::remove(qreal x, qreal y) {
  if (!canDelete()) return;
  auto deleteHere = [action = request_.actions.remove, at = QPointF(x, y)](models::Message message) {
    return action(std::move(message), at);
  };
  startDetached(closeThen(deleteHere), QStringLiteral("viewer delete"));
}

void MediaViewerModel::forward() {
  // canForward() looks only at the message, so the callback is checked separately. The viewer
  // stays open, unlike for reply and delete.
  if (canForward() && request_.actions.forward)
    startDetached(request_.actions.forward(entry().message), QStringLiteral("viewer forward"));
}

void MediaViewerModel::save() {
  if (canSave()) startDetached(saveCurrent(), QStringLiteral("viewer save"));
}

void MediaViewerModel::snack(const QString& text) {
  // Outcomes that arrive after the viewer closed are dropped.
  if (isOpen()) showSnack(ui_, text);
}

// Everything needed is copied to locals before the first co_await: by the time the load ends, the
// user may have stepped to another entry or the viewer may be gone.
QCoro::Task<void> MediaViewerModel::saveCurrent() {
  if (!pickSaveTarget_) co_return;
  QPointer<MediaViewerModel> self(this);
  const models::Message message = entry().message;
  const MediaInfo media = message.media().value_or(MediaInfo{});
  const media::SaveTargetPicker pick = pickSaveTarget_;
  const bool fromFile = asFile(message);
  // Joins the opening already started for the entry. A video whose file failed is tried again
  // here, while a failed picture reports its kept error.
  const std::shared_ptr<ViewerLoad> opened = fromFile ? loadFile(message) : load(message);
  co_await ended(opened);
  bool saved = false;
  std::exception_ptr failure;
  if (opened->failed) {
    if (self) snack(withReason(QStringLiteral("保存失败：{p0}"), opened->error));
    co_return;
  }
  try {
    if (fromFile) {
      saved = co_await media::saveFileAs(opened->file, media.name, pick);
    } else {
      saved = co_await media::saveBytesAs(opened->bytes, media.name, pick);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  // saveOutcome() may give no text, and then nothing is shown.
  if (const std::optional<QString> outcome = media::saveOutcome(saved, failure)) snack(*outcome);
}

void MediaViewerModel::toggleFavorite() {
  if (canFavorite()) startDetached(toggleFavoriteOfCurrent(), QStringLiteral("viewer favourite"));
}

QCoro::Task<void> MediaViewerModel::toggleFavoriteOfCurrent() {
  // Checked again because callers may await this directly without going through toggleFavorite().
  if (!canFavorite()) co_return;
  QPointer<MediaViewerModel> self(this);
  const FavoriteToggle outcome = co_await toggleViewerFavorite(request_.actions, entry().message);
  if (!self) co_return;
  // Emitted before the pop, so QML has been told to read favorited again when the star animates.
  emit changed();
  if (outcome.popped) emit favoritePopped();
  if (outcome.snack) snack(*outcome.snack);
}

}  // namespace velaro::app

#include "moc_media_viewer_model.cpp"
