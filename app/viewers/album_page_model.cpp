/*
 * Turns an album's messages into rows that can show a thumbnail at once and fills in the rest
 * later. The constructor builds the rows and the video lengths; showItem then loads an image
 * through load, or asks the thumbnail cache for a video, whose changed signal sends refreshVideo
 * over the rows again. Row updates copy the item, change the copy and hand it to set, which tells
 * the view. The coroutines hold a copy of alive_ and check it after their wait, since the page can
 * be destroyed meanwhile.
 */
#include "viewers/album_page_model.h"

#include <QDateTime>
#include <QSet>
#include <algorithm>
#include <cmath>

#include "chat_format/time_labels.h"
#include "l10n/localisation.h"
#include "media/blob_errors.h"
#include "runtime/detached.h"
#include "screens/bubble/media_text.h"
#include "screens/bubble/picture_cache.h"

namespace velaro::app {
namespace {

// Missing or zero dimensions fall back to 4:3, so the result is above zero and initialOffset can
// divide by it.
qreal albumAspectOf(const MediaInfo& media) {
  return media.width > 0 && media.height > 0 ? static_cast<qreal>(media.width) / media.height : 4.0 / 3.0;
}

QList<AlbumItemListModel::Item> itemsOf(const QList<models::Message>& messages) {
  QList<AlbumItemListModel::Item> items;
  for (const models::Message& message : messages) {
    const MediaInfo media = message.media().value_or(MediaInfo{});
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(models::unixMilliseconds(message.at())).toLocalTime();
    items.append({.id = message.id(),
                  .kind = media.kind,
                  .aspect = albumAspectOf(media),
                  .picture = decodePicture(media.thumb, 512),
                  .time = at.toString(QStringLiteral("HH:mm"))});
  }
  return items;
}

}  // namespace

// The list is flat: a valid parent is a row, and rows have no children.
int AlbumItemListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(items_.size());
}

QVariant AlbumItemListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= items_.size()) return {};
  const Item& item = items_[index.row()];
  switch (role) {
    case IdRole:
      return item.id;
    case KindRole:
      return item.kind;
    case AspectRole:
      return item.aspect;
    case PictureRole:
      return QVariant(item.picture);
    case ExpiredRole:
      return item.expired;
    case TimeRole:
      return item.time;
    case DurationRole:
      return item.duration;
    case WorkingRole:
      return item.working;
    default:
      return {};
  }
}

QHash<int, QByteArray> AlbumItemListModel::roleNames() const {
  return {{IdRole, "messageId"}, {KindRole, "kind"},         {AspectRole, "aspect"},     {PictureRole, "picture"},
          {ExpiredRole, "expired"}, {TimeRole, "timeText"}, {DurationRole, "duration"}, {WorkingRole, "working"}};
}

// The row must exist. The signal names no roles, so a view takes all of them as changed.
void AlbumItemListModel::set(int row, Item item) {
  items_[row] = std::move(item);
  emit dataChanged(index(row), index(row));
}

// An initial index outside the album moves to the nearest item: with 5 messages, 9 becomes 4. The
// inner max keeps the upper bound at 0 for an empty album, as clamp needs bounds in order. Members
// initialise in declared order, so initial_ and items_ can read request_ after the parameter was
// moved into it.
AlbumPageModel::AlbumPageModel(AlbumPageRequest request, Services services, QObject* parent)
    : DialogModel(parent),
      request_(std::move(request)),
      services_(std::move(services)),
      initial_(std::clamp(request_.initial, 0, std::max(0, static_cast<int>(request_.messages.size()) - 1))),
      items_(itemsOf(request_.messages)) {
  for (int i = 0; i < request_.messages.size(); ++i) refreshVideo(i);
  if (services_.thumbs) {
    // With this as context the connection ends when the page is destroyed.
    connect(services_.thumbs, &VideoThumbCache::changed, this, [this] {
      for (int i = 0; i < request_.messages.size(); ++i) refreshVideo(i);
    });
  }
}

// Waiting coroutines share ownership of the flag, so they can still read it once the page is gone.
AlbumPageModel::~AlbumPageModel() { *alive_ = false; }

QString AlbumPageModel::title() const {
  return request_.messages.first().out() ? t(QStringLiteral("你")) : request_.senderName;
}

QString AlbumPageModel::subtitle() const {
  QSet<QString> kinds;
  // A message without media adds an empty kind, so a single one leads to the neutral wording, as
  // does a mix of images and videos.
  for (const models::Message& message : request_.messages) kinds.insert(message.media() ? message.media()->kind : QString());
  const Placeholders count{{QStringLiteral("p0"), QString::number(request_.messages.size())}};
  if (kinds == QSet<QString>{QStringLiteral("image")}) return t(QStringLiteral("{p0} 张照片"), count);
  if (kinds == QSet<QString>{QStringLiteral("video")}) return t(QStringLiteral("{p0} 个视频"), count);
  return t(QStringLiteral("{p0} 项"), count);
}

QVariantList AlbumPageModel::menu() const {
  QVariantList entries;
  const auto add = [&entries](const char* id, const QString& label, bool destructive) {
    entries.append(QVariantMap{{QStringLiteral("id"), QString::fromUtf8(id)},
                               {QStringLiteral("label"), label},
                               {QStringLiteral("destructive"), destructive}});
  };
  if (request_.forwardAll) add("forward", t(QStringLiteral("转发全部")), false);
  if (!request_.saveable.isEmpty() && services_.gallery) add("save", t(QStringLiteral("保存全部")), false);
  if (request_.remove) add("delete", t(QStringLiteral("删除")), true);
  return entries;
}

// Each slot is the item's height at full width plus the gap, which the last item lacks. Three
// square items at width 300 give 306, 306 and 300, in total 912. In a viewport of 500, item 1
// starts at 306; item 2 would start at 612 but is held at 412, where the list ends.
qreal AlbumPageModel::initialOffset(const QList<qreal>& aspects, int initial, qreal width, qreal viewport) {
  qreal total = 0;
  qreal before = 0;
  for (int i = 0; i < aspects.size(); ++i) {
    const qreal slot = width / aspects[i] + (i + 1 < aspects.size() ? kGap : 0);
    if (i < initial) before += slot;
    total += slot;
  }
  if (total <= viewport) return 0;
  return std::clamp(before, qreal(0), total - viewport);
}

qreal AlbumPageModel::initialOffset(qreal width, qreal viewport) const {
  QList<qreal> aspects;
  for (int i = 0; i < request_.messages.size(); ++i) aspects.append(items_.item(i).aspect);
  return initialOffset(aspects, initial_, width, viewport);
}

void AlbumPageModel::showItem(int index) {
  if (index < 0 || index >= request_.messages.size() || started_.contains(index)) return;
  // Marked before the load starts, so a second call during the load does not start another.
  started_.insert(index);
  const MediaInfo media = request_.messages[index].media().value_or(MediaInfo{});
  if (media.kind != u"image") {
    if (services_.thumbs) services_.thumbs->ensure(media);
    return;
  }
  if (const auto kept = cache_.find(media.url); kept != cache_.end()) {
    // Copied out first, because remember writes to the hash that the iterator points into.
    const QImage picture = *kept;
    remember(media.url, picture);
    AlbumItemListModel::Item item = items_.item(index);
    item.picture = picture;
    items_.set(index, std::move(item));
    return;
  }
  startDetached(load(index), QStringLiteral("album item"));
}

// Failures become flags, so that success and failure pass the same alive_ check before any member
// is touched. An expired item keeps its thumbnail and gets the flag.
QCoro::Task<void> AlbumPageModel::load(int index) {
  const std::shared_ptr<bool> alive = alive_;
  const MediaInfo media = request_.messages[index].media().value_or(MediaInfo{});
  QByteArray bytes;
  bool expired = false;
  bool failed = false;
  try {
    bytes = co_await request_.open(media);
  } catch (const BlobExpired&) {
    expired = true;
  } catch (...) {
    // The thumbnail stays.
    failed = true;
  }
  if (!*alive) co_return;
  // Read after the wait, so the copy holds the row's present values.
  AlbumItemListModel::Item item = items_.item(index);
  if (expired) {
    item.expired = true;
  } else if (!failed) {
    // The size limit follows the screen's pixel ratio, rounded up: a ratio of 1.25 gives 1350.
    const QImage picture = decodePicture(bytes, static_cast<int>(std::ceil(1080 * services_.pixelRatio)));
    // Bytes that do not decode leave the row as it is, thumbnail included.
    if (picture.isNull()) co_return;
    remember(media.url, picture);
    item.picture = picture;
  }
  items_.set(index, std::move(item));
}

// Removing the url before appending it keeps it in the order once and moves it to the newest end.
// A ninth distinct url drops the one at the front.
void AlbumPageModel::remember(const QString& url, const QImage& picture) {
  cacheOrder_.removeAll(url);
  cacheOrder_.append(url);
  cache_.insert(url, picture);
  while (cacheOrder_.size() > kCachedPictures) cache_.remove(cacheOrder_.takeFirst());
}

// Runs from the constructor and on each change of the thumbnail cache, so it must be repeatable.
// Rows of other kinds are left alone.
void AlbumPageModel::refreshVideo(int index) {
  const MediaInfo media = request_.messages[index].media().value_or(MediaInfo{});
  if (media.kind != u"video") return;
  AlbumItemListModel::Item item = items_.item(index);
  const qint64 duration = services_.thumbs ? services_.thumbs->durationOf(media) : media.duration_ms;
  // A length of zero or less counts as unknown and gives no label.
  item.duration = duration > 0 ? videoClock(duration) : QString();
  item.working = services_.thumbs && services_.thumbs->working(media);
  // Only an empty picture is filled, so a thumbnail that came with the message stays.
  if (item.picture.isNull() && services_.thumbs) item.picture = decodePicture(services_.thumbs->thumbBytes(media), 512);
  items_.set(index, std::move(item));
}

void AlbumPageModel::openItem(int index) {
  if (index < 0 || index >= request_.messages.size() || !request_.openItem) return;
  // The callback may run after the page is gone; the guarded pointer then turns it into nothing.
  QPointer<AlbumPageModel> self(this);
  request_.openItem(request_.messages[index], [self] {
    if (self) self->dismiss();
  });
}

// Forward and delete check their callbacks here, while saveAll checks its own conditions. An
// unknown id does nothing.
void AlbumPageModel::choose(const QString& id) {
  if (id == u"forward" && request_.forwardAll) {
    request_.forwardAll();
  } else if (id == u"save") {
    startDetached(saveAll(), QStringLiteral("album save"));
  } else if (id == u"delete" && request_.remove) {
    startDetached(removeAll(), QStringLiteral("album delete"));
  }
}

QCoro::Task<void> AlbumPageModel::saveAll() {
  if (!services_.gallery || request_.saveable.isEmpty()) co_return;
  const std::shared_ptr<bool> alive = alive_;
  UiHost& ui = services_.ui;
  const QString outcome =
      co_await saveAllMedia(*services_.gallery, services_.temp, request_.saveable, request_.open);
  // The order matters: isOpen is a call on the page and may only follow the alive_ check. A page
  // already closed shows no outcome.
  if (*alive && isOpen()) ui.showSnack(outcome, 3000);
}

// The page closes only when the removal reports true; otherwise it stays open with its items.
QCoro::Task<void> AlbumPageModel::removeAll() {
  const std::shared_ptr<bool> alive = alive_;
  const bool removed = co_await request_.remove();
  if (*alive && removed) dismiss();
}

}  // namespace velaro::app

#include "moc_album_page_model.cpp"
