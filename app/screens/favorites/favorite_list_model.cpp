/*
 * Turns one account's favorites into list rows and passes what the user does with a row on to the
 * pane or to the favorite helpers. State changes, changes of the home, the search text and the
 * chips lead to refresh(), which reads the list anew and fills the rows and items_ in one pass, so
 * that a row's key finds its favorite. Menu work and draft recovery run as detached coroutines, so
 * what they need after a wait is copied or checked first.
 */
#include "screens/favorites/favorite_list_model.h"

#include <QPointer>
#include <QVariantMap>
#include <exception>

#include "favorites/favorite_opening.h"
#include "favorites/favorite_texts.h"
#include "l10n/localisation.h"
#include "runtime/detached.h"
#include "screens/bubble/media_text.h"
#include "screens/favorites/favorite_deleting.h"
#include "ui/feedback.h"

namespace velaro::app {

FavoriteListModel::FavoriteListModel(AppState& state, UiHost& ui, Clock& clock, HomeModel& home, AccountPtr account,
                                     notes::NoteDrafts* drafts, QObject* parent)
    : KeyedListModel(parent),
      state_(state),
      ui_(ui),
      clock_(clock),
      home_(home),
      account_(std::move(account)),
      subscription_(state_, [this] { refresh(); }) {
  // A row's selected flag comes from the pane's key, so a change of the pane needs new rows even
  // when no favorite changed.
  connect(&home_, &HomeModel::changed, this, &FavoriteListModel::refresh);
  refresh();
  if (drafts) startDetached(recoverDrafts(*drafts), QStringLiteral("save note drafts"));
}

// The drafts must outlive this task, which waits on their recovery. The model may go during that
// wait, so the QPointer is tested before a message is shown; a column that is gone reports
// nothing.
QCoro::Task<void> FavoriteListModel::recoverDrafts(notes::NoteDrafts& drafts) {
  QPointer<FavoriteListModel> self(this);
  UiHost& ui = ui_;
  QCoro::Task<notes::NoteDrafts::Recovery> recovering = drafts.recover(state_.favorites(), account_);
  const notes::NoteDrafts::Recovery recovery = co_await std::move(recovering);
  if (!self) co_return;
  // Drafts left behind take precedence: with 2 left and 1 saved, only the message about the 2
  // appears. With neither, nothing is shown.
  if (recovery.left > 0) {
    showSnack(ui, t(QStringLiteral("有 {p0} 条笔记上次没能保存，草稿已留下，下次打开收藏时再试"),
                    {{QStringLiteral("p0"), QString::number(recovery.left)}}));
  } else if (recovery.saved > 0) {
    showSnack(ui, t(QStringLiteral("上次关闭时没保存上的笔记已保存")));
  }
}

FavoriteListModel::~FavoriteListModel() = default;

int FavoriteListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant FavoriteListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_.size()) return {};
  const FavoriteRow& row = rows_[index.row()];
  switch (role) {
    case KindRole: return row.kind;
    case TitleRole: return row.title;
    case SubtitleRole: return row.subtitle;
    case TimeRole: return row.time;
    case ThumbRole: return row.thumb;
    case DurationRole: return row.duration;
    case SelectedRole: return row.selected;
    default: return {};
  }
}

QHash<int, QByteArray> FavoriteListModel::roleNames() const {
  return {{KindRole, "kind"},   {TitleRole, "title"},       {SubtitleRole, "subtitle"}, {TimeRole, "time"},
          {ThumbRole, "thumb"}, {DurationRole, "duration"}, {SelectedRole, "selected"}};
}

void FavoriteListModel::setSearch(const QString& search) {
  if (search == search_) return;
  search_ = search;
  emit filtersChanged();
  refresh();
}

QVariantList FavoriteListModel::chips() const {
  const auto chip = [](const QString& key, const QString& label, bool selected) {
    return QVariantMap{{QStringLiteral("key"), key},
                       {QStringLiteral("label"), label},
                       {QStringLiteral("selected"), selected}};
  };
  // The chip for all has the empty key and is selected exactly when no filter is set.
  QVariantList chips{chip({}, t(QStringLiteral("全部")), !filter_)};
  for (const favorites::FavFilterEntry& each : favorites::favFilterEntries()) {
    chips.append(chip(each.key, each.label, filter_ == each.filter));
  }
  return chips;
}

QString FavoriteListModel::emptyText() const {
  // Spaces alone do not count as a search here, so without a filter they give the text of a column
  // that has no favorites.
  return filter_ || !search_.trimmed().isEmpty() ? t(QStringLiteral("没有找到相关收藏")) : t(QStringLiteral("还没有收藏"));
}

void FavoriteListModel::chooseChip(const QString& key) {
  const std::optional<favorites::FavFilter> chosen = favorites::favFilterOfKey(key);
  // Choosing the chip of the current filter gives chosen == filter_ and clears it; another chip
  // switches over. Two empty optionals are equal as well, and the result is still no filter.
  filter_ = chosen == filter_ ? std::nullopt : chosen;
  emit filtersChanged();
  refresh();
}

FavoriteRow FavoriteListModel::rowOf(const models::FavItem& item, models::Time now) const {
  FavoriteRow row{.key = item.id,
                  .kind = QString::fromUtf8(models::enumText(item.kind).data(), models::enumText(item.kind).size()),
                  .title = favorites::favSummary(item),
                  .time = favorites::favDateLabel(item.updatedAt, now),
                  .forwardable = !item.isVoice()};
  if (item.kind == models::FavKind::link) {
    row.subtitle = favorites::favLinkDomain(item.text);
  } else {
    // A favorite without a source is shown under the account's own name.
    row.subtitle = item.source ? item.source->senderName : account_->username();
  }
  const QByteArray picture = favorites::favPicture(item);
  if (!picture.isEmpty()) row.thumb = QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(picture.toBase64());
  // first() needs a non-empty list, so a video without media keeps an empty duration.
  if (item.kind == models::FavKind::video && !item.media.isEmpty()) {
    row.duration = formatVideoTime(item.media.first().info.duration_ms);
  }
  row.selected = home_.paneKeyParts() == favoritePaneKey(item.id);
  return row;
}

void FavoriteListModel::refresh() {
  // Taken before applyRows changes rows_, so that rowsChanged goes out only when the list turns
  // from empty to filled or back: 3 rows becoming 5 does not send it.
  const bool wasEmpty = rows_.isEmpty();
  // One time for the whole pass, so that all date labels are measured against the same moment.
  const models::Time now = models::timeFromMilliseconds(clock_.nowMs());
  QList<FavoriteRow> next;
  QHash<QString, models::FavItem> items;
  for (const models::FavItem& item : state_.favorites().list(*account_, filter_, search_)) {
    next.append(rowOf(item, now));
    items.insert(item.id, item);
  }
  // Replaced ahead of the rows, so that whoever reacts to the row change already finds the new
  // favorites by key.
  items_ = std::move(items);
  applyRows(rows_, std::move(next));
  if (wasEmpty != rows_.isEmpty()) emit rowsChanged();
}

void FavoriteListModel::newNote() { home_.open({QStringLiteral("fav"), QStringLiteral("new")}); }

void FavoriteListModel::open(int row) {
  if (row < 0 || row >= rows_.size()) return;
  home_.open(favoritePaneKey(rows_[row].key));
}

QVariantList FavoriteListModel::menuEntries(int row) const {
  if (row < 0 || row >= rows_.size()) return {};
  return favorites::favMenuEntries(rows_[row].forwardable);
}

void FavoriteListModel::chooseMenu(int row, int entry) {
  startDetached(chooseMenuNow(row, entry), QStringLiteral("favorite menu"));
}

QCoro::Task<void> FavoriteListModel::chooseMenuNow(int row, int entry) {
  if (row < 0 || row >= rows_.size()) co_return;
  const auto found = items_.constFind(rows_[row].key);
  if (found == items_.cend()) co_return;
  // A copy, because a refresh during the waits below replaces items_ and with it what found points
  // to.
  const models::FavItem item = *found;
  const favorites::FavoriteContext context{.state = state_, .ui = ui_, .screen = this};
  // The entry counts within the menu built for this row: 0 forwards a picture, but for a voice
  // clip, which has no forwarding, 0 is the deletion. The order must stay in step with
  // favMenuEntries.
  const bool forward = rows_[row].forwardable && entry == 0;
  if (forward) {
    co_await favorites::forwardFavorite(context, account_, item);
  } else {
    co_await deleteFavorite(context, home_, account_, item);
  }
}

}  // namespace velaro::app

#include "moc_favorite_list_model.cpp"
