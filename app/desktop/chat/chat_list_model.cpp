/*
 * Turns an account's merged threads into display rows and keeps them current. Every trigger,
 * whether a state notification, a change in the home model, a new search or a new filter, ends in
 * refresh, which rebuilds the whole list and hands it to applyRows. The row key links the visible
 * rows to the threads behind them, so menu actions can get from a row number back to a
 * conversation. Opening a row goes through the home model, whose pane key in turn decides which
 * row is selected.
 */
#include "desktop/chat/chat_list_model.h"

#include <QPointer>
#include <QVariantMap>

#include "chat/message_summaries.h"
#include "desktop/chat/avatar_map.h"
#include "chat_format/time_labels.h"
#include "l10n/localisation.h"
#include "runtime/detached.h"

namespace velaro::app {
namespace {

// The separator keeps part boundaries visible: {"a", "bc"} and {"ab", "c"} give different keys,
// where plain joining would merge them.
QString joinedKey(const QStringList& parts) { return parts.join(QLatin1Char('\n')); }


}  // namespace

ChatListModel::ChatListModel(AppState& state, UiHost& ui, Clock& clock, HomeModel& home, AccountPtr account,
                             QObject* parent)
    : KeyedListModel(parent),
      state_(state),
      ui_(ui),
      clock_(clock),
      home_(home),
      account_(std::move(account)),
      subscription_(state_, [this] { refresh(); }) {
  // The selected flag is computed from the home's pane key, so rows go stale when the home changes
  // even if the account does not.
  connect(&home_, &HomeModel::changed, this, &ChatListModel::refresh);
  refresh();
}

ChatListModel::~ChatListModel() = default;

int ChatListModel::rowCount(const QModelIndex& parent) const {
  // The list is flat: a valid parent is itself a row and has no children.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant ChatListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_.size()) return {};
  const ChatListRow& row = rows_[index.row()];
  switch (role) {
    case PaneKeyRole: return row.paneKey;
    case KindRole: return row.kind;
    case TitleRole: return row.title;
    case TagRole: return row.tag;
    case AvatarRole: return avatarMap(row.avatar);
    case PreviewRole: return row.preview;
    case PreviewAlertRole: return row.previewAlert;
    case TimeRole: return row.time;
    case UnreadRole: return row.unread;
    case MutedRole: return row.muted;
    case SelectedRole: return row.selected;
    default: return {};
  }
}

QHash<int, QByteArray> ChatListModel::roleNames() const {
  return {{PaneKeyRole, "paneKey"}, {KindRole, "kind"},       {TitleRole, "title"},
          {TagRole, "tag"},         {AvatarRole, "avatar"}, {PreviewRole, "preview"},
          {PreviewAlertRole, "previewAlert"}, {TimeRole, "time"}, {UnreadRole, "unread"},
          {MutedRole, "muted"},     {SelectedRole, "selected"}};
}

void ChatListModel::setSearch(const QString& search) {
  if (search == search_) return;
  search_ = search;
  emit searchChanged();
  refresh();
}

void ChatListModel::setFilter(const QString& filter) {
  if (filter == filter_) return;
  filter_ = filter;
  emit filterChanged();
  refresh();
}

// The values are the strings admits compares with filter_, so a new chip needs a branch there too;
// a value admits does not know lets everything through. Labels are translated at each call.
QVariantList ChatListModel::filters() {
  QVariantList items;
  for (const auto& [value, label] : {std::pair{"all", "全部"}, std::pair{"unread", "未读"}, std::pair{"groups", "群组"}}) {
    items.append(QVariantMap{{QStringLiteral("value"), QString::fromLatin1(value)},
                             {QStringLiteral("label"), t(QString::fromUtf8(label))}});
  }
  return items;
}

QString ChatListModel::emptyText() const {
  // A search of blanks alone counts as no search, matching the trimming in refresh.
  if (!search_.trimmed().isEmpty() || filter_ != QLatin1String("all")) return t(QStringLiteral("没有找到相关会话"));
  return t(QStringLiteral("还没有消息"));
}

QString ChatListModel::title() const { return t(QStringLiteral("消息")); }

// Expects the query already trimmed and lower-cased, as refresh passes it; a query with capitals
// would match nothing. Search and filter must both accept the thread, and the search looks at the
// name only, not at messages.
bool ChatListModel::admits(const ChatThread& thread, const QString& query) const {
  const auto* friendThread = std::get_if<FriendThread>(&thread);
  if (!query.isEmpty()) {
    const QString name = friendThread ? friendThread->conversation->peer->displayName(t(QStringLiteral("未知用户")))
                                      : std::get<std::shared_ptr<models::Group>>(thread)->name;
    if (!name.toLower().contains(query)) return false;
  }
  if (filter_ == QLatin1String("unread")) {
    return (friendThread ? friendThread->unread : std::get<std::shared_ptr<models::Group>>(thread)->unread) >= 1;
  }
  // Notice threads are FriendThreads too, so this filter leaves them out along with private chats.
  if (filter_ == QLatin1String("groups")) return friendThread == nullptr;
  return true;
}

ChatListRow ChatListModel::rowOf(const ChatThread& thread) const {
  ChatListRow row;
  const qint64 now = clock_.nowMs();
  if (const auto* friendThread = std::get_if<FriendThread>(&thread)) {
    const models::Friend& peer = *friendThread->conversation->peer;
    // A private chat keeps its empty notice id as a third part, so its key is {"chat", sid, ""}.
    // Code that opens the chat must pass the same three parts, or the selection test below, which
    // compares whole lists, fails.
    row.paneKey = {QStringLiteral("chat"), peer.sid, friendThread->noticeId};
    row.kind = friendThread->noticeId.isEmpty() ? QStringLiteral("chat") : QStringLiteral("notice");
    row.title = peer.displayName(t(QStringLiteral("未知用户")));
    row.tag = friendThread->noticeId.isEmpty() ? QString() : t(QStringLiteral("通知"));
    row.preview = chat::messagePreview(friendThread->last);
    row.time = formatTime(friendThread->last.at(), models::timeFromMilliseconds(now));
    row.unread = friendThread->unread;
    row.muted = peer.muted;
    row.avatar = chat::friendAvatar(peer);
  } else {
    const models::Group& group = *std::get<std::shared_ptr<models::Group>>(thread);
    row.paneKey = {QStringLiteral("group"), group.gid};
    row.kind = QStringLiteral("group");
    row.title = group.name;
    row.tag = t(QStringLiteral("群组"));
    // A group without messages keeps an empty preview and time.
    if (const models::Message* last = group.last()) {
      row.preview = chat::messagePreview(*last);
      row.time = formatTime(last->at(), models::timeFromMilliseconds(now));
    }
    // The alert colour depends on the group's state, not on its last message: any status but
    // active, or a pending deletion, turns it on.
    row.previewAlert = group.status != models::GroupStatus::active || group.deletePending.has_value();
    row.unread = group.unread;
    row.avatar = {.seed = group.gid, .label = group.name};
  }
  row.key = joinedKey(row.paneKey);
  row.selected = home_.paneKeyParts() == row.paneKey;
  return row;
}

// Rebuilds rows and thread map together from one pass, so each row's key has an entry in threads_.
void ChatListModel::refresh() {
  const bool wasEmpty = rows_.isEmpty();
  const QString query = search_.trimmed().toLower();
  QList<ChatListRow> next;
  QHash<QString, ChatThread> threads;
  for (const ChatThread& thread : mergedThreads(*account_)) {
    if (!admits(thread, query)) continue;
    ChatListRow row = rowOf(thread);
    threads.insert(row.key, thread);
    next.append(std::move(row));
  }
  // Swapped in before the rows change, so a row that applyRows exposes can already be resolved by
  // threadOf.
  threads_ = std::move(threads);
  applyRows(rows_, std::move(next));
  // Also emitted when the list stays empty: emptyText depends on search and filter, so going from
  // no messages to no matches changes the text while the row count remains 0.
  if (wasEmpty != rows_.isEmpty() || rows_.isEmpty()) emit rowsChanged();
}

// The pointer leads into threads_ and is valid only until the next refresh replaces the map; copy
// what is needed before suspending.
const ChatThread* ChatListModel::threadOf(int row) const {
  if (row < 0 || row >= rows_.size()) return nullptr;
  const auto it = threads_.constFind(rows_[row].key);
  return it == threads_.constEnd() ? nullptr : &*it;
}

void ChatListModel::open(int row) {
  if (row < 0 || row >= rows_.size()) return;
  home_.open(rows_[row].paneKey);
}

// The position in this list is the entry number chooseMenu takes. A chat row yields contact info
// as 0 and delete as 1, a notice row only entry 0, and a group row nothing.
QVariantList ChatListModel::menuEntries(int row) const {
  QVariantList entries;
  if (row < 0 || row >= rows_.size()) return entries;
  const QString& kind = rows_[row].kind;
  const auto entry = [](const char* label, const char* icon, bool destructive) {
    return QVariantMap{{QStringLiteral("label"), t(QString::fromUtf8(label))},
                       {QStringLiteral("icon"), QString::fromUtf8(icon)},
                       {QStringLiteral("destructive"), destructive}};
  };
  if (kind != QLatin1String("group")) entries.append(entry("联系人信息", "👤", false));
  // Only the private chat can be cleared here so far.
  if (kind == QLatin1String("chat")) entries.append(entry("删除会话", "🗑", true));
  return entries;
}

// Gives callers a plain function; the coroutine runs on detached, under a name for diagnostics.
void ChatListModel::chooseMenu(int row, int entry) { startDetached(runMenu(row, entry), QStringLiteral("chat list menu")); }

QCoro::Task<void> ChatListModel::runMenu(int row, int entry) {
  const QVariantList entries = menuEntries(row);
  // Also covers a bad row, since menuEntries returns an empty list for it; rows_[row] below is
  // therefore in range.
  if (entry < 0 || entry >= entries.size()) co_return;
  // The choice is recognised by its translated label, so the texts here and in menuEntries must
  // stay identical. Whatever is not contact info falls through to deletion, so a new entry needs
  // its own branch before that.
  const QString label = entries[entry].toMap().value(QStringLiteral("label")).toString();
  if (label == t(QStringLiteral("联系人信息"))) {
    home_.open({QStringLiteral("friend"), rows_[row].paneKey.value(1)});
    co_return;
  }
  co_await deleteThread(row);
}

QCoro::Task<void> ChatListModel::deleteThread(int row) {
  const ChatThread* thread = threadOf(row);
  const auto* friendThread = thread ? std::get_if<FriendThread>(thread) : nullptr;
  // Repeats the menu's rule, because this method is public and can be called for a group, a notice
  // row or a row out of range.
  if (!friendThread || !friendThread->noticeId.isEmpty()) co_return;
  // Owning copies are taken before the dialog: while it is open a refresh may replace threads_ and
  // leave friendThread dangling.
  const ConversationPtr conversation = friendThread->conversation;
  const AccountPtr account = account_;
  QPointer<ChatListModel> alive(this);
  ConfirmRequest question{
      .title = t(QStringLiteral("删除会话？")),
      .content = t(QStringLiteral("将清空与“{p0}”在本机的聊天记录，无法恢复。"),
                   {{QStringLiteral("p0"), conversation->peer->displayName(t(QStringLiteral("未知用户")))}}),
      .confirmLabel = t(QStringLiteral("删除")),
      .destructive = true,
      .icon = QStringLiteral("delete")};
  const std::optional<bool> answer = co_await ui_.confirm(std::move(question));
  // The model may be destroyed while the dialog is open, so alive is tested before state_ is
  // reached through this. Both a false answer and no answer stop here.
  if (!alive || answer != true) co_return;
  co_await state_.deletePrivateMessages(account, conversation);
}

}  // namespace velaro::app
