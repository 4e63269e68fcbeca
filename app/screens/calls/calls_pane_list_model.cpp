/*
 * Turns the account's call records into list rows and carries out what is done with them: opening
 * the chat, calling back, deleting and picking several. refresh builds all rows anew from the
 * visible records, after a change of the state, the home model or the picks. Actions come in with
 * a row number, and recordAt leads from the row's key back to the account's record. Deletions go
 * through state_, not through the rows.
 */
#include "screens/calls/calls_pane_list_model.h"

#include <QPointer>
#include <QVariantMap>

#include "chat/avatar_map.h"
#include "chat_format/time_labels.h"
#include "l10n/language_follower.h"
#include "l10n/localisation.h"
#include "runtime/detached.h"
#include "screens/chat/new_chat_flows.h"
#include "ui/feedback.h"

namespace velaro::app {
namespace {

// Used both to open a chat and to find the row whose chat is open, so the two keys have the same
// parts and can be compared.
QStringList callsPaneChatKey(const QString& sid) { return {QStringLiteral("chat"), sid, QString()}; }

// The label is the untranslated text, which t translates on each call. The id is read as Latin-1,
// the label and icon as UTF-8.
QVariantMap callsPaneEntry(const char* id, const char* label, const char* icon, bool destructive) {
  return {{QStringLiteral("id"), QString::fromLatin1(id)},
          {QStringLiteral("label"), t(QString::fromUtf8(label))},
          {QStringLiteral("icon"), QString::fromUtf8(icon)},
          {QStringLiteral("destructive"), destructive}};
}

}  // namespace

CallsPaneListModel::CallsPaneListModel(AppState& state, UiHost& ui, Clock& clock, HomeModel& home,
                                       CallLauncher& calls, AccountPtr account, QObject* parent)
    : KeyedListModel(parent),
      state_(state),
      ui_(ui),
      clock_(clock),
      home_(home),
      calls_(calls),
      account_(std::move(account)),
      subscription_(state_, [this] { refresh(); }) {
  followLanguage(this, &CallsPaneListModel::textsChanged);
  connect(&home_, &HomeModel::changed, this, &CallsPaneListModel::refresh);
  // Fills the list at once, without waiting for a first change.
  refresh();
}

int CallsPaneListModel::rowCount(const QModelIndex& parent) const {
  // A flat list: a valid parent is one of the rows, and rows have no children.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant CallsPaneListModel::data(const QModelIndex& index, int role) const {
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
    case PickedRole: return row.picked;
    default: return {};
  }
}

QHash<int, QByteArray> CallsPaneListModel::roleNames() const {
  return {{PeerRole, "peer"},         {TitleRole, "title"}, {SubtitleRole, "subtitle"}, {MissedRole, "missed"},
          {OutRole, "out"},           {VideoRole, "video"}, {TimeRole, "time"},         {KnownRole, "known"},
          {AvatarRole, "avatar"},     {CallableRole, "callable"}, {KindRole, "kind"},   {SelectedRole, "selected"},
          {PickedRole, "picked"}};
}

QString CallsPaneListModel::title() { return t(QStringLiteral("通话")); }
QString CallsPaneListModel::newCallLabel() { return t(QStringLiteral("拨打语音")); }
QString CallsPaneListModel::emptyText() { return t(QStringLiteral("还没有通话记录")); }

QVariantList CallsPaneListModel::menuEntries() {
  return {QVariantMap{{QStringLiteral("label"), t(QStringLiteral("删除"))},
                      {QStringLiteral("icon"), QStringLiteral("🗑")},
                      {QStringLiteral("destructive"), true}}};
}

QVariantList CallsPaneListModel::editEntries() {
  // edit compares with these ids, so both places must change together.
  return {callsPaneEntry("0", "清除全部通话记录", "🗑", true), QVariant(), callsPaneEntry("1", "选择通话", "☑", false)};
}

// Comparing counts is enough because refresh keeps the selection to the visible records, which are
// the rows. An empty list is excluded, as 0 picks of 0 rows would count as all.
bool CallsPaneListModel::allPicked() const { return !rows_.isEmpty() && selection_.count() == rows_.size(); }

QStringList CallsPaneListModel::countPieces() {
  const QPair<QString, QString> parts = countTemplateParts(QStringLiteral("已选 {p0} 条"));
  return {parts.first, parts.second};
}

QString CallsPaneListModel::deleteLabel() const {
  return t(QStringLiteral("删除({p0})"), {{QStringLiteral("p0"), QString::number(pickedCount())}});
}

void CallsPaneListModel::refresh() {
  // Both counts are taken before anything changes, for the comparisons at the end.
  const bool wasEmpty = rows_.isEmpty();
  const qsizetype wasPicked = selection_.count();
  const QList<models::CallLog> visible = visibleCallLogs(*account_);
  // Comes before the rows are built, so that records no longer visible drop out of the pick count
  // and of a later deletion.
  selection_.keepTo(visible);
  const models::Time now = models::timeFromMilliseconds(clock_.nowMs());
  const QString unknown = t(QStringLiteral("未知用户"));
  QList<CallsPaneRow> next;
  for (const models::CallLog& log : visible) {
    // May be null for a peer without a contact: the row then has the unknown title and an empty
    // avatar, and is never selected.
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
                 .selected = contact && home_.paneKey().parts == callsPaneChatKey(contact->sid),
                 .picked = selection_.contains(log.id)});
  }
  applyRows(rows_, std::move(next));
  // Tells only of a list that becomes empty or stops being so; going from 5 rows to 4 is left to
  // applyRows.
  if (wasEmpty != rows_.isEmpty()) emit rowsChanged();
  if (wasPicked != selection_.count()) emit pickChanged();
}

// Looks the record up by id, since the account may have changed after the rows were built. Gives
// nothing for a row out of range or a record that has gone.
std::optional<models::CallLog> CallsPaneListModel::recordAt(int row) const {
  if (row < 0 || row >= rows_.size()) return std::nullopt;
  for (const models::CallLog& log : account_->callLogs) {
    if (log.id == rows_[row].key) return log;
  }
  return std::nullopt;
}

void CallsPaneListModel::open(int row) {
  const std::optional<models::CallLog> log = recordAt(row);
  if (!log) return;
  if (const FriendPtr contact = callLogFriend(*account_, log->peer)) home_.open(callsPaneChatKey(contact->sid));
}

void CallsPaneListModel::callBack(int row) {
  const std::optional<models::CallLog> log = recordAt(row);
  if (!log) return;
  const FriendPtr contact = callLogFriend(*account_, log->peer);
  // Asked again at the press, because the row's callable flag dates from the last refresh.
  if (!callLogCallable(state_, contact)) return;
  // The app:: is needed: inside the class, plain callBack finds this method and not the free
  // function.
  app::callBack(state_, ui_, calls_, account_, contact, log->video);
}

void CallsPaneListModel::remove(int row) {
  if (const std::optional<models::CallLog> log = recordAt(row)) state_.deleteCallLog(*account_, *log);
}

void CallsPaneListModel::newCall() { newChatFlows().newCall(this, account_, false); }

void CallsPaneListModel::edit(const QString& id) {
  if (id == u"0") startDetached(clearAll(), QStringLiteral("clear call log"));
  if (id == u"1") home_.open({QStringLiteral("call-select")});
}

// Runs detached, so the model can be destroyed while the question is open. After the wait, self
// must be checked before any member is used.
QCoro::Task<void> CallsPaneListModel::clearAll() {
  QPointer<CallsPaneListModel> self(this);
  // Kept in a variable so that the braced options stay out of the co_await expression, where GCC
  // 12 destroys a braced temporary twice.
  auto asking = showConfirmDialog(ui_, {.title = t(QStringLiteral("清除全部通话记录？")),
                                        .content = t(QStringLiteral("只删除本机的记录，对方那边不受影响")),
                                        .confirmLabel = t(QStringLiteral("清除")),
                                        .destructive = true});
  const std::optional<bool> confirmed = co_await asking;
  // Records of blocked peers go too.
  if (self && confirmed == true) state_.deleteCallLogs(*account_);
}

void CallsPaneListModel::togglePick(int row) {
  if (row < 0 || row >= rows_.size()) return;
  // Picks are held by record id, so they stay with their records when rows move.
  selection_.toggle(rows_[row].key);
  refresh();
  // refresh does not tell of this change: it takes its first count after the toggle. Going from 2
  // picks to 3, it sees 3 both times.
  emit pickChanged();
}

void CallsPaneListModel::togglePickAll() {
  selection_.toggleAll(visibleCallLogs(*account_));
  refresh();
  emit pickChanged();
}

void CallsPaneListModel::removePicked() {
  // With nothing picked no question is asked.
  if (selection_.count() > 0) startDetached(deletePicked(), QStringLiteral("delete call records"));
}

QCoro::Task<void> CallsPaneListModel::deletePicked() {
  QPointer<CallsPaneListModel> self(this);
  const QString count = QString::number(selection_.count());
  auto asking = showConfirmDialog(ui_, {.title = t(QStringLiteral("删除选中的 {p0} 条通话记录？"), {{QStringLiteral("p0"), count}}),
                                        .content = t(QStringLiteral("只删除本机的记录，对方那边不受影响")),
                                        .confirmLabel = t(QStringLiteral("删除")),
                                        .destructive = true});
  const std::optional<bool> confirmed = co_await asking;
  // Both a refusal and a dialog closed without an answer end here, with the picks kept and the
  // page left open.
  if (!self || confirmed != true) co_return;
  // Copied before deleting, as the deletion can change the state and so run refresh, which trims
  // selection_.
  const QSet<QString> ids = selection_.ids();
  state_.deleteCallLogs(*account_, ids);
  emit closeRequested();
}

}  // namespace velaro::app
