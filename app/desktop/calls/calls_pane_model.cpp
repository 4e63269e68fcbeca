/*
 * Feeds the calls column. refresh() rebuilds the rows from the account's call records, the
 * matching friends and the home's current pane; it runs at construction, on state notifications
 * and when the home changes. The actions on a row go the other way: they take a row number, find
 * its record again by id and then open, call or delete, doing nothing when the record is gone.
 */
#include "desktop/calls/calls_pane_model.h"

#include <QVariantMap>

#include "chat_format/time_labels.h"
#include "desktop/chat/avatar_map.h"
#include "desktop/chat/new_chat_flows.h"
#include "l10n/language_follower.h"
#include "l10n/localisation.h"

namespace velaro::app {
namespace {

// Serves both to open a conversation and to tell which row is selected; if the two were built
// differently, the open row would not be marked.
QStringList callsPaneChatKey(const QString& sid) { return {QStringLiteral("chat"), sid, QString()}; }

}  // namespace

CallsPaneModel::CallsPaneModel(AppState& state, UiHost& ui, Clock& clock, HomeModel& home, CallLauncher& calls,
                               AccountPtr account, QObject* parent)
    : KeyedListModel(parent),
      state_(state),
      ui_(ui),
      clock_(clock),
      home_(home),
      calls_(calls),
      account_(std::move(account)),
      subscription_(state_, [this] { refresh(); }) {
  followLanguage(this, &CallsPaneModel::textsChanged);
  connect(&home_, &HomeModel::changed, this, &CallsPaneModel::refresh);
  // The subscription and the connection only tell of later changes, so the first rows are built
  // here.
  refresh();
}

int CallsPaneModel::rowCount(const QModelIndex& parent) const {
  // The list is flat: a valid parent is a row, and rows have no children.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant CallsPaneModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_.size()) return {};
  const CallsPaneRow& row = rows_[index.row()];
  switch (role) {
    case PeerRole: return row.peer;
    case TitleRole: return row.title;
    case SubtitleRole: return row.subtitle;
    case MissedRole: return row.missed;
    case OutRole: return row.out;
    case VideoRole: return row.video;
    case TimeRole: return row.time;
    case KnownRole: return row.known;
    case AvatarRole: return avatarMap(row.avatar);
    case CallableRole: return row.callable;
    case KindRole: return callKindText(row.video);
    case SelectedRole: return row.selected;
    default: return {};
  }
}

QHash<int, QByteArray> CallsPaneModel::roleNames() const {
  return {{PeerRole, "peer"},         {TitleRole, "title"}, {SubtitleRole, "subtitle"}, {MissedRole, "missed"},
          {OutRole, "out"},           {VideoRole, "video"}, {TimeRole, "time"},         {KnownRole, "known"},
          {AvatarRole, "avatar"},     {CallableRole, "callable"}, {KindRole, "kind"},   {SelectedRole, "selected"}};
}

QString CallsPaneModel::title() { return t(QStringLiteral("通话")); }
QString CallsPaneModel::newCallLabel() { return t(QStringLiteral("拨打语音")); }
QString CallsPaneModel::emptyText() { return t(QStringLiteral("还没有通话记录")); }

QVariantList CallsPaneModel::menuEntries() {
  return {QVariantMap{{QStringLiteral("label"), t(QStringLiteral("删除"))},
                      {QStringLiteral("icon"), QStringLiteral("🗑")},
                      {QStringLiteral("destructive"), true}}};
}

void CallsPaneModel::refresh() {
  // Kept for the end, where rowsChanged goes out only if the list became empty or stopped being
  // so; empty is the one property that signal serves.
  const bool wasEmpty = rows_.isEmpty();
  // Read once, so that the whole pass is labelled against the same moment.
  const models::Time now = models::timeFromMilliseconds(clock_.nowMs());
  const QString unknown = t(QStringLiteral("未知用户"));
  QList<CallsPaneRow> next;
  for (const models::CallLog& log : visibleCallLogs(*account_)) {
    // Without a friend the row gets the unknown title and an empty avatar, and is never selected.
    const FriendPtr contact = callLogFriend(*account_, log.peer);
    next.append({.key = log.id,
                 .peer = log.peer,
                 .title = contact ? contact->displayName(unknown) : unknown,
                 .subtitle = callKindText(log.video) + QStringLiteral(" · ") + callLogDetail(log),
                 .missed = isMissedIncoming(log),
                 .out = log.out,
                 .video = log.video,
                 .time = formatTime(log.at, now),
                 .known = contact != nullptr,
                 .avatar = contact ? chat::friendAvatar(*contact) : chat::AvatarFace{},
                 .callable = callLogCallable(state_, contact),
                 .selected = contact && home_.paneKey().parts == callsPaneChatKey(contact->sid)});
  }
  applyRows(rows_, std::move(next));
  if (wasEmpty != rows_.isEmpty()) emit rowsChanged();
}

// Goes from row to id to record, because a row holds display values only and the log may have
// changed since the last refresh. A row out of range or an id no longer logged gives none. The
// result is a copy, so it stays valid when remove() has the record deleted.
std::optional<models::CallLog> CallsPaneModel::recordAt(int row) const {
  if (row < 0 || row >= rows_.size()) return std::nullopt;
  for (const models::CallLog& log : account_->callLogs) {
    if (log.id == rows_[row].key) return log;
  }
  return std::nullopt;
}

void CallsPaneModel::open(int row) {
  const std::optional<models::CallLog> log = recordAt(row);
  if (!log) return;
  if (const FriendPtr contact = callLogFriend(*account_, log->peer)) home_.open(callsPaneChatKey(contact->sid));
}

void CallsPaneModel::callBack(int row) {
  const std::optional<models::CallLog> log = recordAt(row);
  if (!log) return;
  const FriendPtr contact = callLogFriend(*account_, log->peer);
  // Asked again at the moment of the call, since the row's callable flag dates from the last
  // refresh.
  if (!callLogCallable(state_, contact)) return;
  // The qualifier reaches the free function; the bare name would find this method.
  app::callBack(state_, ui_, calls_, account_, contact, log->video);
}

void CallsPaneModel::remove(int row) {
  if (const std::optional<models::CallLog> log = recordAt(row)) state_.deleteCallLog(*account_, *log);
}

void CallsPaneModel::newCall() { newChatFlows().newCall(this, account_, false); }

}  // namespace velaro::app
