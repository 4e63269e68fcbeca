/*
 * Backs the page of one favorite: getters turn the stored item into texts, links, tiles and voice
 * state, and the actions work on that same item. Getters meant for certain kinds return empty
 * values for the others. Opening and saving a file both start from decryptedCopy(), but opening
 * leaves the copy in place while saving removes it. Longer work runs in detached coroutines, so it
 * must not touch the model after a wait without testing that it still exists. Voice stays idle
 * until usePlayback() or keepVoice() has supplied a playback.
 */
#include "screens/favorites/favorite_detail_model.h"

#include <QFileInfo>
#include <QPointer>
#include <QUrl>
#include <QVariantMap>
#include <algorithm>
#include <exception>

#include "chat/open_link.h"
#include "favorites/clip_playing.h"
#include "favorites/favorite_opening.h"
#include "favorites/favorite_texts.h"
#include "l10n/language_follower.h"
#include "l10n/localisation.h"
#include "links/link_rules.h"
#include "network/error_text.h"
#include "runtime/detached.h"
#include "runtime/errors.h"
#include "screens/bubble/media_text.h"
#include "screens/favorites/favorite_deleting.h"
#include "store/store_folders.h"
#include "ui/feedback.h"

namespace velaro::app {
namespace {

using models::FavKind;

QString favoriteDetailTitle(FavKind kind) {
  switch (kind) {
    case FavKind::text: return t(QStringLiteral("详情"));
    case FavKind::link: return t(QStringLiteral("链接"));
    case FavKind::image: return t(QStringLiteral("图片"));
    case FavKind::video: return t(QStringLiteral("视频"));
    case FavKind::album: return t(QStringLiteral("相册"));
    case FavKind::file: return t(QStringLiteral("文件"));
    case FavKind::audio: return t(QStringLiteral("语音"));
    case FavKind::location: return t(QStringLiteral("位置"));
    case FavKind::note: return t(QStringLiteral("笔记"));
  }
  // Reached just by a value outside the enum. With no default case, the compiler can warn about a
  // kind that has no title.
  return {};
}

// Takes the opener by value, so the coroutine keeps its own copy until open() is done, even if the
// model and its list go first.
QCoro::Task<void> favoriteDetailLaunch(MapOpener opener) { co_await opener.open(); }

}  // namespace

FavoriteDetailModel::FavoriteDetailModel(FavoritePageServices services, AccountPtr account, models::FavItem item,
                                         QList<MapOpener> openers, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      account_(std::move(account)),
      item_(std::move(item)),
      openers_(std::move(openers)) {
  // The texts are translated when read, so a change of language has to make the page read them
  // again.
  followLanguage(this, &FavoriteDetailModel::textsChanged);
}

FavoriteDetailModel::~FavoriteDetailModel() {
  // Disposes just of a voice handed over through keepVoice(); a playback given to usePlayback()
  // directly is left alone.
  if (ownVoice_) ownVoice_->dispose();
}

void FavoriteDetailModel::usePlayback(voice::VoicePlayback& playback) {
  playback_ = &playback;
  connect(&playback, &voice::VoicePlayback::changed, this, &FavoriteDetailModel::voiceChanged);
}

void FavoriteDetailModel::keepVoice(std::unique_ptr<PaneVoice> voice) {
  ownVoice_ = std::move(voice);
  // Goes through ownVoice_, because the parameter is null after the move.
  usePlayback(ownVoice_->playback());
}

QString FavoriteDetailModel::voiceState() const {
  // The clip is recognised by its media URL, so a playback busy with another clip leaves this page
  // idle. current is also false without a playback, which keeps the null pointer from being used
  // below.
  const bool current = playback_ && !item_.media.isEmpty() && playback_->currentKey() == item_.media.first().info.url;
  if (current && playback_->loading()) return QStringLiteral("loading");
  return current && playback_->playing() ? QStringLiteral("playing") : QStringLiteral("idle");
}

void FavoriteDetailModel::toggleVoice() {
  // first() needs a list that isn't empty, so an audio favorite without media does nothing.
  if (!playback_ || item_.kind != FavKind::audio || item_.media.isEmpty()) return;
  startDetached(favorites::toggleClip(*playback_, services_.ui, this, item_.media.first().info,
                                      favorites::favOpener(services_.state, account_, item_)),
                QStringLiteral("favorite clip"));
}

QString FavoriteDetailModel::title() const { return favoriteDetailTitle(item_.kind); }

QString FavoriteDetailModel::kind() const {
  const std::string_view name = models::enumText(item_.kind);
  // A string_view need not end in a zero, so its length is passed along.
  return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

QString FavoriteDetailModel::meta() const {
  return favorites::favOriginLine(item_, models::timeFromMilliseconds(services_.clock.nowMs()));
}

QString FavoriteDetailModel::source() const { return favorites::favSourceLine(item_); }

QString FavoriteDetailModel::text() const {
  // For pictures and videos the text is trimmed, so one made of blanks comes out empty. Other
  // kinds keep their spaces and line breaks.
  const bool media = item_.kind == FavKind::image || item_.kind == FavKind::video || item_.kind == FavKind::album;
  return media ? item_.text.trimmed() : item_.text;
}

QStringList FavoriteDetailModel::links() const {
  if (item_.kind != FavKind::text && item_.kind != FavKind::link) return {};
  return models::favLinksIn(item_.text, normalizeLink);
}

double FavoriteDetailModel::tileHeight(double width, std::int64_t pictureWidth, std::int64_t pictureHeight) {
  // Narrow tiles and pictures of unknown size become squares, which also keeps a zero width out of
  // the division.
  if (width < 300 || pictureWidth < 1 || pictureHeight < 1) return width;
  // Keeps the picture's proportions within limits: at width 320, 1600 x 900 gives 900 * 320 / 1600
  // = 180, while 1000 x 3000 gives 960 and is cut to 420.
  return std::clamp(static_cast<double>(pictureHeight) * width / static_cast<double>(pictureWidth), 120.0, 420.0);
}

QVariantList FavoriteDetailModel::tiles() const {
  if (item_.kind != FavKind::image && item_.kind != FavKind::video && item_.kind != FavKind::album) return {};
  // A single medium is wide enough to get its own proportions from tileHeight(); at 150 the tiles
  // of an album come out square and line up.
  const double width = item_.media.size() == 1 ? 320 : 150;
  QVariantList tiles;
  for (const models::FavMedia& media : item_.media) {
    const MediaInfo& info = media.info;
    const bool video = info.kind == QLatin1String("video");
    // The thumbnail goes to the view inside a data URL, so no file is needed. A missing one stays
    // an empty string instead of a URL without data.
    tiles.append(QVariantMap{
        {QStringLiteral("thumb"), info.thumb.isEmpty() ? QString()
                                                       : QStringLiteral("data:image/jpeg;base64,") +
                                                             QString::fromLatin1(info.thumb.toBase64())},
        {QStringLiteral("width"), width},
        {QStringLiteral("height"), tileHeight(width, info.width, info.height)},
        {QStringLiteral("video"), video},
        {QStringLiteral("duration"), video ? formatVideoTime(info.duration_ms) : QString()},
    });
  }
  return tiles;
}

QString FavoriteDetailModel::fileName() const {
  return item_.kind == FavKind::file && !item_.media.isEmpty() ? item_.media.first().info.name : QString();
}

QString FavoriteDetailModel::fileSize() const {
  return item_.kind == FavKind::file && !item_.media.isEmpty() ? formatSize(item_.media.first().info.size) : QString();
}

QString FavoriteDetailModel::voiceLength() const {
  if (item_.kind != FavKind::audio || item_.media.isEmpty()) return {};
  // Adding 500 rounds to the nearest second, and the minimum avoids showing 0: 2499 ms gives 2,
  // 2500 ms gives 3 and 300 ms gives 1.
  const std::int64_t seconds = std::max<std::int64_t>(1, (item_.media.first().info.duration_ms + 500) / 1000);
  return QStringLiteral("%1\"").arg(seconds);
}

QStringList FavoriteDetailModel::mapOpenerLabels() const {
  QStringList labels;
  // Must keep the order of openers_, as openWith() uses the index to pick from that list.
  for (const MapOpener& opener : openers_) labels << opener.label;
  return labels;
}

QString FavoriteDetailModel::placeCopyText(const LocationInfo& place) {
  // Without an address the coordinates are copied, and the name is not passed on separately. With
  // one, trimming removes the space that an empty name would leave in front.
  if (place.addr.isEmpty()) return coordinatesText(place);
  return (place.name + u' ' + place.addr).trimmed();
}

void FavoriteDetailModel::copy(const QString& text) {
  services_.clipboard.setText(text);
  showSnack(services_.ui, t(QStringLiteral("已复制")));
}

void FavoriteDetailModel::copyText() { copy(item_.text); }

void FavoriteDetailModel::copyPlace() {
  if (item_.loc) copy(placeCopyText(*item_.loc));
}

void FavoriteDetailModel::forward() {
  const favorites::FavoriteContext context{.state = services_.state, .ui = services_.ui, .screen = this};
  startDetached(favorites::forwardFavorite(context, account_, item_), QStringLiteral("forward favorite"));
}

void FavoriteDetailModel::remove() {
  const favorites::FavoriteContext context{.state = services_.state, .ui = services_.ui, .screen = this};
  // deleteFavorite() takes the account and the item by value, so it has its own copies if closing
  // the pane destroys this model.
  startDetached(deleteFavorite(context, services_.home, account_, item_), QStringLiteral("delete favorite"));
}

void FavoriteDetailModel::openLink(int index) {
  // The links are worked out again from the text, and the index is checked against that fresh
  // list.
  const QStringList found = links();
  if (index < 0 || index >= found.size()) return;
  startDetached(chat::openLink(services_.ui, services_.browser, this, {.address = found[index]}),
                QStringLiteral("open link"));
}

void FavoriteDetailModel::openWith(int index) {
  if (index < 0 || index >= openers_.size()) return;
  startDetached(favoriteDetailLaunch(openers_[index]), QStringLiteral("open place in map application"));
}

void FavoriteDetailModel::openMedia(int index) {
  startDetached(openMediaNow(index), QStringLiteral("open favorite media"));
}

QCoro::Task<void> FavoriteDetailModel::openMediaNow(int index) {
  QPointer<FavoriteDetailModel> self(this);
  // The guarded pointer turns forwarding into a no-op once this page is gone. The item passed in
  // is ignored, because forward() uses item_.
  auto forwardHere = [self](models::FavItem) -> QCoro::Task<void> {
    if (self) self->forward();
    co_return;
  };
  co_await favorites::showFavoriteMedia(services_.viewer, services_.state, account_, item_, index, forwardHere);
}

QCoro::Task<QString> FavoriteDetailModel::decryptedCopy() {
  // Thrown inside the coroutine, so it reaches the callers at their co_await, within their try
  // blocks.
  if (item_.media.isEmpty()) throw StateError(QStringLiteral("favorite file missing"));
  QCoro::Task<QString> opening = services_.state.favorites().openMediaFile(account_, item_.media.first());
  QCoro::Task<QString> behindProgress = withProgress(services_.ui, std::move(opening));
  co_return co_await std::move(behindProgress);
}

void FavoriteDetailModel::showOpenFailure(const std::exception_ptr& failure) {
  showSnack(services_.ui, t(QStringLiteral("打开失败：{p0}"), {{QStringLiteral("p0"), errorText(failure)}}));
}

void FavoriteDetailModel::openFile() { startDetached(openFileNow(), QStringLiteral("open favorite file")); }

QCoro::Task<void> FavoriteDetailModel::openFileNow() {
  QPointer<FavoriteDetailModel> self(this);
  // Bound before the first wait, so that the launch below doesn't have to go through a model that
  // may be gone.
  UrlLauncher& browser = services_.browser;
  std::exception_ptr failure;
  try {
    const QString copy = co_await decryptedCopy();
    // The copy stays for the program that opens it.
    co_await browser.openExternal(QUrl::fromLocalFile(copy));
  } catch (...) {
    failure = std::current_exception();
  }
  // The launch goes ahead without the page, but a failure is shown just while the page exists.
  if (failure && self) self->showOpenFailure(failure);
}

void FavoriteDetailModel::saveFile() { startDetached(saveFileNow(), QStringLiteral("save favorite file")); }

QCoro::Task<void> FavoriteDetailModel::saveFileNow() {
  QPointer<FavoriteDetailModel> self(this);
  // What the later steps need is copied or bound now: the page may close during decryption, and
  // saving then goes on without it.
  UiHost& ui = services_.ui;
  const QString name = fileName();
  const media::SaveTargetPicker pick = services_.pickSaveTarget;
  QString copy;
  std::exception_ptr failure;
  bool saved = false;
  try {
    copy = co_await decryptedCopy();
    saved = co_await media::saveFileAs(copy, name, pick);
  } catch (...) {
    failure = std::current_exception();
  }
  // Runs after a failure too, and before the test of self, so the decrypted copy doesn't stay
  // behind when saving fails or the page closes. The path is empty if decryption failed, and then
  // there is no folder to remove.
  if (!copy.isEmpty()) removeFolder(QFileInfo(copy).path());
  if (!self) co_return;
  // If nothing failed and nothing was saved, no message appears.
  if (failure) {
    self->showOpenFailure(failure);
  } else if (saved) {
    showSnack(ui, t(QStringLiteral("已保存")));
  }
}

}  // namespace velaro::app

#include "moc_favorite_detail_model.cpp"
