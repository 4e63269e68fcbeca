/*
 * Drives the phone's favorites page, both as the account's own list and as a picker for a chat.
 * State, search, filter and selection changes lead to refresh(), which turns the matching
 * favorites into cards and keeps the items behind them by id. Taps, menu choices and voice buttons
 * arrive as row numbers and are resolved through itemAt(). Outside picking mode a tap opens the
 * favorite; in picking mode it asks to send one or ticks several, and the choice leaves through
 * picked().
 */
#include "mobile/favorites/favorites_screen_model.h"

#include <QVariantMap>
#include <algorithm>

#include "favorites/clip_playing.h"
#include "favorites/favorite_texts.h"
#include "l10n/localisation.h"
#include "runtime/detached.h"
#include "screens/bubble/media_text.h"
#include "screens/favorites/favorite_deleting.h"
#include "ui/feedback.h"
#include "voice/voice_files.h"

namespace velaro::app {
namespace {

using models::FavKind;

// Puts the picture itself into the URL, so QML can show it without a file.
QString dataUrl(const QByteArray& jpeg) {
  return QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(jpeg.toBase64());
}

// The note's text lines, without the zero-width marks and blank lines.
QStringList noteLines(const models::FavItem& item) {
  QStringList lines;
  if (!item.note) return lines;
  for (const QString& line : item.note->plainText().split(u'\n')) {
    if (const QString clean = models::cleanNoteText(line); !clean.isEmpty()) lines.append(clean);
  }
  return lines;
}

}  // namespace

FavoritesScreenModel::FavoritesScreenModel(FavoritesScreenServices services, AccountPtr account, bool picker,
                                           QObject* parent)
    : KeyedListModel(parent),
      services_(std::move(services)),
      account_(std::move(account)),
      picker_(picker),
      subscription_(services_.state, [this] { refresh(); }) {
  // Fills the list at once, so the page does not have to wait for a state change.
  refresh();
}

FavoritesScreenModel::~FavoritesScreenModel() {
  // Only a voice handed over through keepVoice() is disposed of; a playback passed to
  // usePlayback() belongs to someone else.
  if (ownVoice_) ownVoice_->dispose();
}

int FavoritesScreenModel::rowCount(const QModelIndex& parent) const {
  // The list is flat: a valid parent is a row, and rows have no children.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant FavoritesScreenModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_.size()) return {};
  const FavoriteCard& card = rows_[index.row()];
  switch (role) {
    case KindRole: return card.kind;
    case TitleRole: return card.title;
    case SubtitleRole: return card.subtitle;
    case SenderRole: return card.sender;
    case DateRole: return card.date;
    case ThumbsRole: return card.thumbs;
    case MoreRole: return card.more;
    case DurationRole: return card.duration;
    case ClipRole: return card.clip;
    case SelectedRole: return card.selected;
    default: return {};
  }
}

QHash<int, QByteArray> FavoritesScreenModel::roleNames() const {
  // The names QML delegates bind to. The card's forwardable flag has no role, as it is read here
  // for the menu.
  return {{KindRole, "kind"},         {TitleRole, "title"},   {SubtitleRole, "subtitle"}, {SenderRole, "sender"},
          {DateRole, "date"},         {ThumbsRole, "thumbs"}, {MoreRole, "more"},         {DurationRole, "duration"},
          {ClipRole, "clip"},         {SelectedRole, "selected"}};
}

QString FavoritesScreenModel::title() const {
  return picker_ ? t(QStringLiteral("选择收藏")) : t(QStringLiteral("收藏"));
}

void FavoritesScreenModel::setSearch(const QString& search) {
  if (search == search_) return;
  search_ = search;
  // Sent apart from the rows, because the empty text depends on the search and the filter even
  // when the list stays empty.
  emit filtersChanged();
  refresh();
}

QString FavoritesScreenModel::filterKey() const {
  for (const favorites::FavFilterEntry& each : favorites::favFilterEntries()) {
    if (filter_ == each.filter) return each.key;
  }
  return {};
}

QString FavoritesScreenModel::filterLabel() const {
  for (const favorites::FavFilterEntry& each : favorites::favFilterEntries()) {
    if (filter_ == each.filter) return each.label;
  }
  return {};
}

QVariantList FavoritesScreenModel::filters() const {
  QVariantList list;
  for (const favorites::FavFilterEntry& each : favorites::favFilterEntries()) {
    list.append(QVariantMap{{QStringLiteral("key"), each.key}, {QStringLiteral("label"), each.label}});
  }
  return list;
}

QString FavoritesScreenModel::emptyText() const {
  // A search of blanks alone counts as no search, so an empty list then says there are no
  // favorites yet, not that none matched.
  return filter_ || !search_.trimmed().isEmpty() ? t(QStringLiteral("没有找到相关收藏")) : t(QStringLiteral("还没有收藏"));
}

QString FavoritesScreenModel::selectedText() const {
  return t(QStringLiteral("已选 {p0} 条"), {{QStringLiteral("p0"), QString::number(selection_.size())}});
}

QString FavoritesScreenModel::sendLabel() const {
  const QString send = t(QStringLiteral("发送"));
  // Three ticked favorites give "发送(3)"; with none ticked the bare word stands.
  return selection_.isEmpty() ? send : send + u'(' + QString::number(selection_.size()) + u')';
}

QString FavoritesScreenModel::playingClip() const {
  // A clip that is still loading counts too, so its card can react before the sound starts.
  const bool shown = playback_ && playback_->currentKey() && (playback_->playing() || playback_->loading());
  return shown ? *playback_->currentKey() : QString();
}

void FavoritesScreenModel::usePlayback(voice::VoicePlayback& playback) {
  // Only the address is kept, so the playback must live as long as this model uses it; keepVoice()
  // ensures that by owning it.
  playback_ = &playback;
  connect(&playback, &voice::VoicePlayback::changed, this, &FavoritesScreenModel::voiceChanged);
}

void FavoritesScreenModel::keepVoice(std::unique_ptr<PaneVoice> voice) {
  ownVoice_ = std::move(voice);
  usePlayback(ownVoice_->playback());
}

void FavoritesScreenModel::chooseFilter(const QString& key) {
  const std::optional<favorites::FavFilter> chosen = favorites::favFilterOfKey(key);
  // An unknown key changes nothing; going back to the unfiltered list is left to clearFilter().
  if (!chosen || chosen == filter_) return;
  filter_ = chosen;
  emit filtersChanged();
  refresh();
}

void FavoritesScreenModel::clearFilter() {
  if (!filter_) return;
  filter_.reset();
  emit filtersChanged();
  refresh();
}

void FavoritesScreenModel::toggleMultiSelect() {
  if (!picker_) return;
  multiSelect_ = !multiSelect_;
  // Ticks are dropped when entering and when leaving the mode, so a hidden selection cannot be
  // sent later. The refresh then takes the marks off the cards.
  selection_.clear();
  emit selectionChanged();
  refresh();
}

FavoriteCard FavoritesScreenModel::cardOf(const models::FavItem& item, models::Time now) const {
  const std::string_view kind = models::enumText(item.kind);
  FavoriteCard card{.key = item.id,
                    .kind = QString::fromLatin1(kind.data(), static_cast<qsizetype>(kind.size())),
                    .sender = item.source ? item.source->senderName : account_->username(),
                    .date = favorites::favDateLabel(item.updatedAt, now),
                    .forwardable = !item.isVoice(),
                    .selected = selection_.contains(item.id)};
  // Null when the favorite has no media; the cases below test it, so such a card just lacks the
  // picture, size or duration.
  const models::FavMedia* first = item.media.isEmpty() ? nullptr : &item.media.first();
  switch (item.kind) {
    case FavKind::text:
      card.title = item.text;
      break;
    case FavKind::link:
      card.title = item.text;
      card.subtitle = favorites::favLinkDomain(item.text);
      break;
    case FavKind::image:
    case FavKind::video:
      // A missing thumbnail still adds an empty entry, which keeps the picture's place on the
      // card.
      if (first) card.thumbs.append(first->info.thumb.isEmpty() ? QString() : dataUrl(first->info.thumb));
      if (item.kind == FavKind::video && first) card.duration = formatVideoTime(first->info.duration_ms);
      break;
    case FavKind::album:
      for (qsizetype i = 0; i < std::min<qsizetype>(item.media.size(), 4); ++i) {
        const QByteArray& thumb = item.media[i].info.thumb;
        card.thumbs.append(thumb.isEmpty() ? QString() : dataUrl(thumb));
      }
      // The number counts what lies beyond the first three pictures, so it includes the fourth
      // thumbnail. Six pictures give four thumbnails and 3; exactly four give 0.
      card.more = item.media.size() > 4 ? static_cast<int>(item.media.size() - 3) : 0;
      break;
    case FavKind::file:
      if (first) {
        card.title = first->info.name;
        card.subtitle = formatSize(first->info.size);
      }
      break;
    case FavKind::audio:
      if (first) {
        card.duration = voice::formatVoiceDuration(first->info.duration_ms);
        card.clip = first->info.url;
      }
      break;
    case FavKind::location:
      card.title = item.loc && !item.loc->name.isEmpty() ? item.loc->name : t(QStringLiteral("位置"));
      if (item.loc) card.subtitle = item.loc->addr;
      break;
    case FavKind::note: {
      const QStringList lines = noteLines(item);
      // The first remaining line is the title and the others are joined by spaces: lines a, b and
      // c give the title "a" and the subtitle "b c". A note without text gets the general word.
      card.title = lines.isEmpty() ? t(QStringLiteral("笔记")) : lines.first();
      if (lines.size() > 1) card.subtitle = lines.mid(1).join(u' ');
      if (const models::NoteBlock* image = item.note ? item.note->firstImage() : nullptr) {
        card.thumbs.append(image->thumb.isEmpty() ? QString() : dataUrl(image->thumb));
      }
      break;
    }
  }
  return card;
}

void FavoritesScreenModel::refresh() {
  const bool wasEmpty = rows_.isEmpty();
  // Read once for the whole pass, so that the date labels are all worked out from the same moment.
  const models::Time now = models::timeFromMilliseconds(services_.clock.nowMs());
  QList<FavoriteCard> next;
  QHash<QString, models::FavItem> items;
  for (const models::FavItem& item : services_.state.favorites().list(*account_, filter_, search_)) {
    next.append(cardOf(item, now));
    items.insert(item.id, item);
  }
  // Replaced before the rows are applied, so that a view reacting to the new rows already finds
  // their items.
  items_ = std::move(items);
  applyRows(rows_, std::move(next));
  // Sent only when the list turns from empty to filled or back; other changes reach the views
  // through applyRows.
  if (wasEmpty != rows_.isEmpty()) emit rowsChanged();
}

std::optional<models::FavItem> FavoritesScreenModel::itemAt(int row) const {
  if (row < 0 || row >= rows_.size()) return std::nullopt;
  const auto found = items_.constFind(rows_[row].key);
  if (found == items_.cend()) return std::nullopt;
  // A copy, so callers can keep the favorite across a wait while refresh() replaces the map.
  return *found;
}

void FavoritesScreenModel::tap(int row) { startDetached(tapNow(row), QStringLiteral("favorite card")); }

QCoro::Task<void> FavoritesScreenModel::tapNow(int row) {
  // Resolved before the first wait, because a row number may mean another favorite after a
  // refresh.
  const std::optional<models::FavItem> item = itemAt(row);
  if (!item) co_return;
  if (!picker_) {
    // Guards the home for the callbacks, which may run after it has gone.
    QPointer<HomeModel> home(&services_.home);
    // A note and a text open as their page; a file is handed on to the system.
    auto openPage = [home](models::FavItem opened) -> QCoro::Task<void> {
      if (home) home->open(favoritePaneKey(opened.id));
      co_return;
    };
    const AccountPtr account = account_;
    favorites::FavoriteShows shows = services_.shows;
    shows.showText = openPage;
    // Opening the page is the fallback for a file; it is replaced below when the host supplied a
    // way to hand files on.
    shows.shareFile = openPage;
    if (services_.handFileOn) {
      // Context, account and handler are captured by value and not through this, so the callback
      // does not depend on the page staying open.
      shows.shareFile = [context = context(), account, handOver = services_.handFileOn](models::FavItem file) {
        return favorites::shareFavoriteFile(context, account, std::move(file), handOver);
      };
    }
    auto forward = [context = context(), account](models::FavItem chosen) {
      return favorites::forwardFavorite(context, account, std::move(chosen));
    };
    co_await favorites::openFavorite(context(), account_, *item, std::move(shows), forward, openPage);
    co_return;
  }
  if (multiSelect_) {
    // Unticking comes before the limit check, so a full selection can still be reduced; only a
    // further tick is refused with the message.
    if (selection_.contains(item->id)) {
      selection_.remove(item->id);
    } else if (selection_.size() >= kMostPicked) {
      showSnack(services_.ui, t(QStringLiteral("最多选 {p0} 条"), {{QStringLiteral("p0"), QString::number(kMostPicked)}}));
      co_return;
    } else {
      selection_.insert(item->id);
    }
    emit selectionChanged();
    refresh();
    co_return;
  }
  QPointer<FavoritesScreenModel> self(this);
  ConfirmRequest question{.title = t(QStringLiteral("发送这条收藏？")),
                          .content = t(QStringLiteral("发送到当前聊天")),
                          .confirmLabel = t(QStringLiteral("发送"))};
  const std::optional<bool> confirmed = co_await showConfirmDialog(services_.ui, std::move(question));
  // Closing the question without an answer gives no value, which counts as a no. The page is
  // tested as well, since it may have closed during the wait.
  if (confirmed == true && self) emit picked({item->id});
}

void FavoritesScreenModel::send() { startDetached(sendNow(), QStringLiteral("send favorites")); }

QCoro::Task<void> FavoritesScreenModel::sendNow() {
  // Sending in bulk needs picking mode, multiple selection and at least one tick; a tap on a
  // single favorite goes through tapNow() instead.
  if (!picker_ || !multiSelect_ || selection_.isEmpty()) co_return;
  QPointer<FavoritesScreenModel> self(this);
  ConfirmRequest question{
      .title = t(QStringLiteral("发送 {p0} 条收藏？"), {{QStringLiteral("p0"), QString::number(selection_.size())}}),
      .content = t(QStringLiteral("发送到当前聊天")),
      .confirmLabel = t(QStringLiteral("发送"))};
  const std::optional<bool> confirmed = co_await showConfirmDialog(services_.ui, std::move(question));
  if (confirmed != true || !self) co_return;
  // The whole list's order: favorites a filter hides now are sent too, and
  // those deleted meanwhile are left out.
  QStringList ids;
  for (const models::FavItem& item : services_.state.favorites().list(*account_)) {
    if (selection_.contains(item.id)) ids.append(item.id);
  }
  // The list may be shorter than the number in the question, or empty if the ticked favorites were
  // deleted; pickFavoritesOnPhone treats an empty one as nothing chosen.
  emit picked(ids);
}

QVariantList FavoritesScreenModel::menuEntries(int row) const {
  if (picker_ || row < 0 || row >= rows_.size()) return {};
  // The entries depend on whether the card can be forwarded, which cardOf() denies to voice
  // favorites. chooseMenuNow() reads the entry number by the same flag.
  return favorites::favMenuEntries(rows_[row].forwardable);
}

void FavoritesScreenModel::chooseMenu(int row, int entry) {
  startDetached(chooseMenuNow(row, entry), QStringLiteral("favorite menu"));
}

QCoro::Task<void> FavoritesScreenModel::chooseMenuNow(int row, int entry) {
  const std::optional<models::FavItem> item = itemAt(row);
  if (picker_ || !item) co_return;
  // Entry 0 means forwarding only on a forwardable card. On a voice favorite, entry 0 falls
  // through to deletion, as does any other entry on either kind. The row is in range here because
  // itemAt() has found it and nothing has been awaited since.
  if (rows_[row].forwardable && entry == 0) {
    co_await favorites::forwardFavorite(context(), account_, *item);
  } else {
    co_await deleteFavorite(context(), services_.home, account_, *item);
  }
}

void FavoritesScreenModel::newNote() {
  // The word "new" takes the place of a favorite's id in the page key.
  if (!picker_) services_.home.open(favoritePaneKey(QStringLiteral("new")));
}

void FavoritesScreenModel::toggleVoice(int row) {
  const std::optional<models::FavItem> item = itemAt(row);
  // Without a playback set through usePlayback() or keepVoice() the button does nothing. The media
  // check protects the first() call below.
  if (!playback_ || !item || item->kind != FavKind::audio || item->media.isEmpty()) return;
  startDetached(favorites::toggleClip(*playback_, services_.ui, this, item->media.first().info,
                                      favorites::favOpener(services_.state, account_, *item)),
                QStringLiteral("favorite clip"));
}

}  // namespace velaro::app

#include "moc_favorites_screen_model.cpp"
