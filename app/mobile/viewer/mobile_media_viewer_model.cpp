/*
 * Pages through the media of a list of messages, fetching the current page and its neighbours and
 * letting go of content outside the window. What was fetched lives in loaded_, keyed by page
 * index; load and drop change a slot and then call showPage, which works out the page's row from
 * it for the list model. Coroutines that come back to the viewer after waiting hold a copy of the
 * alive_ flag and test it before touching a member. Actions that close the viewer first copy what
 * they still need, because the rest may run without it.
 */
#include "mobile/viewer/mobile_media_viewer_model.h"

#include <QFileInfo>
#include <QPointer>
#include <algorithm>
#include <cmath>
#include <vector>

#include "chat/message_tests.h"
#include "chat_actions/message_options.h"
#include "chat_format/time_labels.h"
#include "l10n/localisation.h"
#include "media/blob_errors.h"
#include "network/error_text.h"
#include "runtime/detached.h"
#include "screens/bubble/picture_cache.h"
#include "store/store_folders.h"

namespace velaro::app {
namespace {

// Pictures decode no wider than this: enough to zoom into a phone's screen.
constexpr int kPicturePixels = 2560;

// Deletes the whole folder around the file, so a file handed over by openFile needs a folder of
// its own. An empty path stands for a page held as bytes, with nothing on disk. Errors stop here
// because the destructor calls this too, and an exception leaving a destructor ends the program.
void removeFolderOf(const QString& file) {
  if (file.isEmpty()) return;
  try {
    removeFolder(QFileInfo(file).absolutePath());
  } catch (const std::exception&) {
    // Left behind, it is swept with the media temporary folder.
  }
}

// 1920 by 1080 gives about 1.78. A missing width or height gives 0, which also avoids dividing by
// zero; the cast keeps the division from being a whole-number one.
qreal aspectOf(const MediaInfo& media) {
  return media.width >= 1 && media.height >= 1 ? static_cast<qreal>(media.width) / media.height : 0;
}

}  // namespace

int ViewerPageListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(pages_.size());
}

QVariant ViewerPageListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= pages_.size()) return {};
  const Page& page = pages_[index.row()];
  switch (role) {
    case IdRole:
      return page.id;
    case KindRole:
      return page.kind;
    case StateRole:
      return page.state;
    case FailureRole:
      return page.failure;
    case PictureRole:
      return QVariant(page.picture);
    case AspectRole:
      return page.aspect;
    case VideoRole:
      return QVariant::fromValue(page.video);
    default:
      return {};
  }
}

QHash<int, QByteArray> ViewerPageListModel::roleNames() const {
  return {{IdRole, "messageId"}, {KindRole, "kind"},       {StateRole, "pageState"}, {FailureRole, "failure"},
          {PictureRole, "picture"}, {AspectRole, "aspect"}, {VideoRole, "video"}};
}

// The row must exist. No roles are named in dataChanged, which tells views that all of them may
// have changed.
void ViewerPageListModel::set(int row, Page page) {
  pages_[row] = std::move(page);
  emit dataChanged(index(row), index(row));
}

namespace {

// Gives every page its thumbnail and aspect before anything is fetched. A message without media
// still gets a page, with an empty kind, so that rows and entries share their indexes.
QList<ViewerPageListModel::Page> firstPages(const QList<ViewerEntry>& entries) {
  QList<ViewerPageListModel::Page> pages;
  for (const ViewerEntry& entry : entries) {
    const std::optional<MediaInfo>& media = entry.message.media();
    ViewerPageListModel::Page page{.id = entry.message.id(), .kind = media ? media->kind : QString()};
    if (media) {
      page.aspect = aspectOf(*media);
      page.picture = decodePicture(media->thumb, ViewerStripListModel::kThumbPixels * 4);
    }
    pages.append(page);
  }
  return pages;
}

}  // namespace

// An initial page of 7 among 3 entries becomes 2. The inner max keeps the upper bound at 0 or more
// for an empty list, as std::clamp needs bounds in order. The pages and the strip read request_,
// so it has to be initialised before them.
MobileMediaViewerModel::MobileMediaViewerModel(MediaViewerRequest request, Services services, QObject* parent)
    : DialogModel(parent),
      request_(std::move(request)),
      services_(std::move(services)),
      page_(std::clamp(request_.initial, 0, std::max(0, count() - 1))),
      pages_(firstPages(request_.entries)),
      strip_(request_.entries, page_) {
  loadAround();
}

// Clearing the flag tells suspended coroutines that the viewer is gone; a load still under way
// then removes its own file. Each video goes before the folder its file is in.
MobileMediaViewerModel::~MobileMediaViewerModel() {
  *alive_ = false;
  for (auto& [index, kept] : loaded_) {
    kept.video.reset();
    removeFolderOf(kept.file);
  }
}

QString MobileMediaViewerModel::sender() const {
  return message().out() ? t(QStringLiteral("你")) : request_.entries[page_].sender;
}

QString MobileMediaViewerModel::time() const {
  return viewerTime(message().at(), models::timeFromMilliseconds(services_.clock.nowMs()));
}

QString MobileMediaViewerModel::caption() const {
  return message().media() ? message().media()->caption : QString();
}

bool MobileMediaViewerModel::replyPill() const {
  return request_.actions.sendReply && chat::canReplyTo(message());
}

QStringList MobileMediaViewerModel::quickReactions() const {
  if (!request_.actions.react || !chat::canReplyTo(message())) return {};
  return {QStringLiteral("👍"), QStringLiteral("🤝")};
}

// The app:: is needed: inside the class the plain name finds the member function quickReactions
// instead.
QStringList MobileMediaViewerModel::pickerReactions() { return app::quickReactions(); }

void MobileMediaViewerModel::setReplyText(const QString& text) {
  if (text == replyText_) return;
  replyText_ = text;
  emit changed();
}

// A page that is loading, failed or expired has neither bytes nor a file, so there is nothing to
// save.
bool MobileMediaViewerModel::saveEnabled() const {
  const auto found = loaded_.find(page_);
  return found != loaded_.end() && (!found->second.bytes.isEmpty() || !found->second.file.isEmpty());
}

bool MobileMediaViewerModel::favorited() const {
  if (!request_.actions.isFavorited) return false;
  // An unknown answer counts as not favourited.
  return request_.actions.isFavorited(message()).value_or(false);
}

ViewerVideoPage* MobileMediaViewerModel::videoPage(int index) const {
  const auto found = loaded_.find(index);
  return found == loaded_.end() ? nullptr : found->second.video.get();
}

void MobileMediaViewerModel::setPage(int index) {
  if (index < 0 || index >= count() || index == page_) return;
  // page_ changes first because the strip and loadAround work from it. The zoom and the opened
  // caption belong to the page being left and are reset.
  page_ = index;
  zoomed_ = false;
  captionExpanded_ = false;
  strip_.setCurrent(page_);
  loadAround();
  emit changed();
}

void MobileMediaViewerModel::loadAround() {
  // The indexes are collected first because drop erases from loaded_, which would break the loop
  // over it. A page still loading is passed over; load decides about it when its result arrives.
  std::vector<int> far;
  for (const auto& [index, kept] : loaded_) {
    if (!inWindow(index) && !kept.loading) far.push_back(index);
  }
  for (const int index : far) drop(index);
  // The current page is started before its neighbours. Calling load for a page already fetched or
  // loading does no harm, as it returns early.
  for (const int index : {page_, page_ + 1, page_ - 1}) {
    if (index < 0 || index >= count()) continue;
    if (ViewerVideoPage* video = videoPage(index)) video->setActive(index == page_);
    startDetached(load(index), QStringLiteral("viewer page"));
  }
}

void MobileMediaViewerModel::drop(int index) {
  const auto found = loaded_.find(index);
  if (found == loaded_.end()) return;
  // An expired page stays known as expired: it is never fetched again.
  const bool expired = found->second.expired;
  // The video is destroyed before the folder with its file is removed.
  found->second.video.reset();
  removeFolderOf(found->second.file);
  loaded_.erase(found);
  if (expired) loaded_[index].expired = true;
  // Without its content the row goes back to the thumbnail, or stays expired, and no longer points
  // to the destroyed video.
  showPage(index);
}

// Fetches one page into its slot, as a file for a video when the request can open files, else as
// bytes. The slot's loading mark keeps a second fetch of the same page from starting. A failed
// page has neither content nor an expired mark, so a later call tries it again.
QCoro::Task<void> MobileMediaViewerModel::load(int index) {
  const models::Message message = request_.entries[index].message;
  if (!message.media()) co_return;
  Loaded& slot = loaded_[index];
  if (slot.loading || slot.expired || !slot.bytes.isEmpty() || !slot.file.isEmpty()) co_return;
  slot.loading = true;
  slot.error.reset();
  showPage(index);
  // The copy keeps the flag readable after the viewer itself is destroyed.
  const std::shared_ptr<bool> alive = alive_;
  const MediaInfo media = *message.media();
  const bool asFile = media.kind == u"video" && request_.openFile;
  QByteArray bytes;
  QString file;
  std::exception_ptr failure;
  try {
    if (asFile) {
      file = co_await request_.openFile(media);
    } else {
      bytes = co_await request_.open(media);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  // No member may be used here. The file that just arrived has no owner left, so its folder is
  // removed.
  if (!*alive) {
    removeFolderOf(file);
    co_return;
  }
  // Looked up again, as the map may have changed during the wait.
  Loaded& done = loaded_[index];
  done.loading = false;
  if (failure) {
    // Rethrown to sort the failures by type: an expired blob is marked for good, anything else
    // becomes a message that a retry clears.
    try {
      std::rethrow_exception(failure);
    } catch (const BlobExpired&) {
      done.expired = true;
    } catch (...) {
      done.error = t(QStringLiteral("无法打开：{p0}"), {{QStringLiteral("p0"), errorText(failure)}});
    }
  } else if (inWindow(index)) {
    // Decided when the result arrives: a page moved away from is not kept.
    done.bytes = std::move(bytes);
    done.file = std::move(file);
    // Has to come before showPage below, which copies the video pointer into the row.
    if (media.kind == u"video") ensureVideo(index);
  } else {
    removeFolderOf(file);
  }
  // Outside the window an ordinary failure is forgotten with the slot, so coming back fetches the
  // page afresh; the expired mark is kept.
  if (!inWindow(index) && !done.expired) loaded_.erase(index);
  showPage(index);
  if (index == page_) emit changed();
}

// Creates the video page once for a slot; without a video service there is none. The signals are
// connected before the source is set, so none sent from then on is missed.
void MobileMediaViewerModel::ensureVideo(int index) {
  Loaded& kept = loaded_[index];
  if (kept.video || !services_.video) return;
  kept.video = std::make_unique<ViewerVideoPage>(*services_.video, request_.entries[index].message.media().value_or(MediaInfo{}));
  ViewerVideoPage* video = kept.video.get();
  video->setAutoHide(true);
  video->setControlsVisible(barsVisible());
  video->setActive(index == page_);
  connect(video, &ViewerVideoPage::tapped, this, &MobileMediaViewerModel::toggleBars);
  connect(video, &ViewerVideoPage::hideChrome, this, [this, video] {
    // While composing, toggleBars would end the reply instead of hiding the bars, hence the check.
    // Videos on other pages must not move the bars either.
    if (video->isActive() && !composing_ && barsShown_) toggleBars();
  });
  connect(video, &ViewerVideoPage::ended, this, [this, video] {
    if (video->isActive() && !barsShown_) toggleBars();
  });
  if (!kept.file.isEmpty()) {
    video->setFile(kept.file);
  } else {
    video->setBytes(kept.bytes);
  }
}

// Works from a copy of the row, so id, kind and aspect carry over. The order of the tests decides
// the state: expired, then error, then content, and loading when none applies, which includes a
// page just dropped.
void MobileMediaViewerModel::showPage(int index) {
  ViewerPageListModel::Page page = pages_.page(index);
  const MediaInfo media = request_.entries[index].message.media().value_or(MediaInfo{});
  const auto found = loaded_.find(index);
  const Loaded* kept = found == loaded_.end() ? nullptr : &found->second;
  page.failure.clear();
  page.video = kept ? kept->video.get() : nullptr;
  if (kept && kept->expired) {
    page.state = QStringLiteral("expired");
    page.failure = t(QStringLiteral("文件已过期"));
  } else if (kept && kept->error) {
    page.state = QStringLiteral("failed");
    page.failure = *kept->error;
  } else if (kept && (!kept->bytes.isEmpty() || !kept->file.isEmpty())) {
    page.state = QStringLiteral("ready");
    if (media.kind == u"image") {
      // Bytes that arrived but do not decode make the page failed, and the row keeps the picture
      // it had.
      const QImage picture = decodePicture(kept->bytes, kPicturePixels);
      if (picture.isNull()) {
        page.state = QStringLiteral("failed");
        page.failure = t(QStringLiteral("无法显示图片"));
      } else {
        page.picture = picture;
      }
    }
  } else {
    page.state = QStringLiteral("loading");
    // Puts the thumbnail back, which also lets go of the full picture of a dropped page.
    page.picture = decodePicture(media.thumb, ViewerStripListModel::kThumbPixels * 4);
  }
  pages_.set(index, std::move(page));
}

void MobileMediaViewerModel::retry(int index) {
  const auto found = loaded_.find(index);
  // An expired page is left alone, since fetching it again cannot help.
  if (found == loaded_.end() || found->second.expired) return;
  found->second.error.reset();
  startDetached(load(index), QStringLiteral("viewer page"));
}

void MobileMediaViewerModel::close() {
  // Several actions end in close(), so a repeated call must not dismiss twice.
  if (closing_) return;
  closing_ = true;
  dismiss();
}

void MobileMediaViewerModel::toggleBars() {
  // A tap during a reply only ends the reply; the bars change with the next one.
  if (composing_) {
    stopComposing();
    return;
  }
  if (closing_) return;
  barsShown_ = !barsShown_;
  for (auto& [index, kept] : loaded_) {
    if (kept.video) kept.video->setControlsVisible(barsVisible());
  }
  emit changed();
}

void MobileMediaViewerModel::setZoomed(int index, bool zoomed) {
  // Reports from pages other than the current one are ignored, so a neighbour cannot change the
  // zoom state.
  if (index != page_ || zoomed == zoomed_) return;
  zoomed_ = zoomed;
  emit changed();
}

void MobileMediaViewerModel::setDragging(bool dragging) {
  if (dragging == dragging_) return;
  dragging_ = dragging;
  emit changed();
}

void MobileMediaViewerModel::startComposing() {
  if (!replyPill()) return;
  composing_ = true;
  emit changed();
}

void MobileMediaViewerModel::stopComposing() {
  if (!composing_) return;
  composing_ = false;
  emit changed();
}

void MobileMediaViewerModel::sendReply() {
  if (request_.actions.sendReply && canSend()) startDetached(sendReplyNow(), QStringLiteral("viewer reply"));
}

QCoro::Task<void> MobileMediaViewerModel::sendReplyNow() {
  // The message, text, host and action are copied into the coroutine before close(), so sending
  // and reporting an error need no member.
  const models::Message message = this->message();
  const QString text = replyText_.trimmed();
  UiHost& under = services_.ui;
  const auto send = request_.actions.sendReply;
  close();
  // The viewer may be gone from here on.
  std::optional<QString> error;
  try {
    error = co_await send(message, text);
  } catch (...) {
    error = errorText(std::current_exception());
  }
  if (error)
    under.showSnack(friendlyMessage(t(QStringLiteral("发送失败：{p0}"), {{QStringLiteral("p0"), *error}})), 3000);
}

void MobileMediaViewerModel::react(const QString& reaction) {
  if (request_.actions.react) startDetached(reactOnCurrent(reaction), QStringLiteral("viewer reaction"));
}

QCoro::Task<void> MobileMediaViewerModel::reactOnCurrent(QString reaction) {
  const std::shared_ptr<bool> alive = alive_;
  // A timer left from the previous burst would clear this one too early.
  burstTimer_.cancel();
  burst_ = reaction;
  // The count changes even when the same reaction is sent twice, so the page can tell the bursts
  // apart.
  ++burstCount_;
  emit burstChanged();
  burstTimer_ = services_.clock.startTimer(kBurstMs, [this] {
    burst_.clear();
    emit burstChanged();
  });
  std::exception_ptr failure;
  try {
    co_await request_.actions.react(message(), reaction);
  } catch (...) {
    failure = std::current_exception();
  }
  // The flag is tested before isOpen(), which is itself a call on the viewer.
  if (failure && *alive && isOpen())
    snack(t(QStringLiteral("操作失败：{p0}"), {{QStringLiteral("p0"), errorText(failure)}}));
}

void MobileMediaViewerModel::save() {
  if (showSave() && saveEnabled()) startDetached(saveCurrent(), QStringLiteral("viewer save"));
}

QCoro::Task<void> MobileMediaViewerModel::saveCurrent() {
  const auto found = loaded_.find(page_);
  if (!services_.gallery || found == loaded_.end()) co_return;
  const std::shared_ptr<bool> alive = alive_;
  QString file = found->second.file;
  // A video held as bytes has no file in its slot, so the video page is asked for its copy.
  if (file.isEmpty() && found->second.video) file = found->second.video->ownCopy();
  std::exception_ptr failure;
  try {
    co_await saveToGallery(*services_.gallery, services_.temp, message(), found->second.bytes, file);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!*alive) co_return;
  snack(failure ? gallerySaveFailure(failure) : t(QStringLiteral("已保存到相册")));
}

void MobileMediaViewerModel::forward() {
  if (showForward()) startDetached(request_.actions.forward(message()), QStringLiteral("viewer forward"));
}

void MobileMediaViewerModel::toggleFavorite() {
  if (showFavorite()) startDetached(toggleFavoriteOfCurrent(), QStringLiteral("viewer favourite"));
}

QCoro::Task<void> MobileMediaViewerModel::toggleFavoriteOfCurrent() {
  const std::shared_ptr<bool> alive = alive_;
  const FavoriteToggle outcome = co_await toggleViewerFavorite(request_.actions, message());
  // The toggle has already run by now; only its display is skipped once the viewer is gone or
  // closed.
  if (!*alive || !isOpen()) co_return;
  emit changed();
  if (outcome.popped) emit favoritePopped();
  if (outcome.snack) snack(*outcome.snack);
}

// The action and the message live in the coroutine, not in the viewer, so the action can run after
// the viewer has closed.
QCoro::Task<void> MobileMediaViewerModel::closeThen(std::function<QCoro::Task<void>(models::Message)> action) {
  const models::Message message = this->message();
  close();
  co_await action(message);
}

void MobileMediaViewerModel::reply() {
  if (showReply()) startDetached(closeThen(request_.actions.reply), QStringLiteral("viewer reply"));
}

void MobileMediaViewerModel::remove(qreal x, qreal y) {
  if (!showDelete()) return;
  // Captures the action and the point by value, since it is called after close().
  auto deleteHere = [action = request_.actions.remove, at = QPointF(x, y)](models::Message message) {
    return action(std::move(message), at);
  };
  startDetached(closeThen(deleteHere), QStringLiteral("viewer delete"));
}

void MobileMediaViewerModel::snack(const QString& text) {
  snackText_ = friendlyMessage(text);
  emit snackChanged();
  snackTimer_ = services_.clock.startTimer(kSnackMs, [this] {
    snackText_.clear();
    emit snackChanged();
  });
}

// The velocity is turned so that positive means away from the middle, whichever way the drag went.
// An offset of -130 at rest closes; the same offset with a velocity of 900, flung back, gives -900
// and stays. A short drag of 20 closes at 900.
bool MobileMediaViewerModel::dismissCloses(qreal offset, qreal velocity) {
  const qreal outwards = offset == 0 ? 0 : velocity * (offset > 0 ? 1 : -1);
  if (std::abs(offset) > 120 && outwards > -800) return true;
  return outwards > 800;
}

// Shrinks with the distance, down to 0.7: 200 of a height of 800 gives 1 - 0.25 * 0.4 = 0.9, and
// the floor is reached at 600.
qreal MobileMediaViewerModel::dragScale(qreal offset, qreal height) {
  if (height <= 0) return 1;
  return 1 - std::min(std::abs(offset) / height * 0.4, 0.3);
}

// Falls to 0 at half the height: 200 of 800 gives 0.5, and 400 or more gives 0.
qreal MobileMediaViewerModel::dragOpacity(qreal offset, qreal height) {
  if (height <= 0) return 1;
  return std::clamp(1 - std::abs(offset) / (height * 0.5), 0.0, 1.0);
}

// The inner max turns a negative maxOffset into 0, because std::clamp is undefined when its upper
// bound lies below the lower one.
qreal MobileMediaViewerModel::stripOffset(int index, qreal maxOffset) {
  return std::clamp<qreal>(index * kStripSlot, 0, std::max<qreal>(maxOffset, 0));
}

}  // namespace velaro::app

#include "moc_mobile_media_viewer_model.cpp"
