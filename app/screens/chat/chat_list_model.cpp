/*
 * Keeps the rows of the chat list in step with the account. A change in the state, the home model,
 * the search or the filter leads to refresh, which builds the rows anew and hands them to
 * applyRows. Invitations and drafts come first, then the threads that pass search and filter.
 * threads_ leads from a row's key back to its thread, and the row actions look their target up by
 * key. Deleting and replying run as detached coroutines that copy what they need before they
 * suspend and check that the model still lives before they use it again.
 */
#include "screens/chat/chat_list_model.h"

#include <QPointer>
#include <QVariantMap>
#include <tuple>

#include "chat/avatar_map.h"
#include "chat/message_summaries.h"
#include "chat_format/time_labels.h"
#include "group_actions/group_helpers.h"
#include "l10n/language_follower.h"
#include "l10n/localisation.h"
#include "network/error_text.h"
#include "runtime/detached.h"
#include "screens/chat/new_chat_flows.h"
#include "services/calls/call_notes.h"
#include "ui/feedback.h"

namespace velaro::app {
namespace {

QString joinedKey(const QStringList& parts) { return parts.join(QLatin1Char('\n')); }

QString chatListUnknownName() { return t(QStringLiteral("未知用户")); }

// The invitation's line: who invites, or whom the user waits for once agreed.
QString inviteStatus(const models::SubAccount& account, const models::GroupInvite& invite, bool accepted) {
  // Both wordings name the inviter, who is also the one the user waits for after agreeing.
  const QString key = accepted ? QStringLiteral("已同意，等待 {p0} 创建群") : QStringLiteral("{p0} 邀请你加入群聊");
  QString line = t(key, {{QStringLiteral("p0"), friendNameOf(account, invite.from)}});
  if (invite.single) line += QStringLiteral(" · ") + t(QStringLiteral("单群主群"));
  return line;
}

// Takes both marks: with only a kpState or only a reply, the invitation still shows as pending and
// can be answered.
bool acceptedInvite(const models::GroupInvite& invite) { return invite.kpState.has_value() && invite.replied; }

// The reply's failure text, if any; the exception is left behind here so
// the caller's coroutine never unwinds through its own locals.
QCoro::Task<std::optional<QString>> replyFailure(AppState& state, AccountPtr account, models::GroupInvite invite,
                                                 bool accept) {
  std::exception_ptr failure;
  try {
    if (accept) {
      co_await state.groupState().acceptGroupInvite(account, invite);
    } else {
      co_await state.groupState().declineGroupInvite(account, invite);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) co_return errorText(failure);
  co_return std::nullopt;
}


}  // namespace

// connection_ is given account_ and not the parameter, which has been moved from by then, so the
// class must declare account_ ahead of connection_.
ChatListModel::ChatListModel(AppState& state, UiHost& ui, Clock& clock, HomeModel& home, AccountPtr account,
                             QObject* parent)
    : KeyedListModel(parent),
      state_(state),
      ui_(ui),
      clock_(clock),
      home_(home),
      account_(std::move(account)),
      connection_(state_, clock_, account_),
      subscription_(state_, [this] { refresh(); }) {
  // The selected mark of a row depends on the pane that is open, so a change there rebuilds the
  // rows too.
  connect(&home_, &HomeModel::changed, this, &ChatListModel::refresh);
  followLanguage(this, &ChatListModel::textsChanged);
  refresh();
}

ChatListModel::~ChatListModel() = default;

int ChatListModel::rowCount(const QModelIndex& parent) const {
  // In a flat list a row has no children; a valid parent must get 0, or views would take each row
  // for a tree node.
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
    case InviteRole: return row.invite;
    case BusyRole: return row.busy;
    default: return {};
  }
}

QHash<int, QByteArray> ChatListModel::roleNames() const {
  // A role needs its entry here as well as its case in data: without the name a delegate cannot
  // reach it, without the case it reads an empty value.
  return {{PaneKeyRole, "paneKey"}, {KindRole, "kind"},       {TitleRole, "title"},
          {TagRole, "tag"},         {AvatarRole, "avatar"}, {PreviewRole, "preview"},
          {PreviewAlertRole, "previewAlert"}, {TimeRole, "time"}, {UnreadRole, "unread"},
          {MutedRole, "muted"},     {SelectedRole, "selected"}, {InviteRole, "invite"},
          {BusyRole, "busy"}};
}

void ChatListModel::setSearch(const QString& search) {
  // The same text again is dropped here, which spares a rebuild of all rows.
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

QVariantList ChatListModel::filters() {
  QVariantList items;
  // The first of each pair is what setFilter takes and admits compares, so it is never translated;
  // the second is the key of the label.
  for (const auto& [value, label] : {std::pair{"all", "全部"}, std::pair{"unread", "未读"}, std::pair{"groups", "群组"}}) {
    items.append(QVariantMap{{QStringLiteral("value"), QString::fromLatin1(value)},
                             {QStringLiteral("label"), t(QString::fromUtf8(label))}});
  }
  return items;
}

QString ChatListModel::emptyText() const {
  // The search is trimmed here as in refresh, so blanks alone do not count as searching.
  if (!search_.trimmed().isEmpty() || filter_ != QLatin1String("all")) return t(QStringLiteral("没有找到相关会话"));
  return t(QStringLiteral("还没有消息"));
}

QString ChatListModel::title() const { return t(QStringLiteral("消息")); }

// A thread has to pass both the search and the filter. The query must come in trimmed and
// lower-cased, as refresh prepares it, because only the name is lower-cased here.
bool ChatListModel::admits(const ChatThread& thread, const QString& query) const {
  // Just one of these three pointers is set, which is why the last branches below use group
  // without a test.
  const auto* friendThread = std::get_if<FriendThread>(&thread);
  const auto* own = std::get_if<BroadcastThread>(&thread);
  const auto* group = std::get_if<std::shared_ptr<models::Group>>(&thread);
  if (!query.isEmpty()) {
    const QString name = friendThread ? friendThread->conversation->peer->displayName(chatListUnknownName())
                         : own        ? broadcastTitle(*account_, own->broadcast)
                                      : (*group)->name;
    if (!name.toLower().contains(query)) return false;
  }
  if (filter_ == QLatin1String("unread")) {
    const std::int64_t unread = friendThread ? friendThread->unread
                                : own        ? AppState::broadcastUnread(*account_, own->broadcast.id)
                                             : (*group)->unread;
    return unread >= 1;
  }
  // Broadcasts count among the groups; only threads with a friend, notices included, are left out.
  if (filter_ == QLatin1String("groups")) return friendThread == nullptr;
  return true;
}

// Each kind of thread fills the same fields from its own source, then the draft, the key and the
// selection are settled in one way for all of them.
ChatListRow ChatListModel::rowOf(const ChatThread& thread) const {
  ChatListRow row;
  const qint64 now = clock_.nowMs();
  if (const auto* friendThread = std::get_if<FriendThread>(&thread)) {
    const models::Friend& peer = *friendThread->conversation->peer;
    // The notice id is part of the key, so a friend's plain chat, where it is empty, and a notice
    // thread with the same friend stay separate rows.
    row.paneKey = {QStringLiteral("chat"), peer.sid, friendThread->noticeId};
    row.kind = friendThread->noticeId.isEmpty() ? QStringLiteral("chat") : QStringLiteral("notice");
    row.title = peer.displayName(t(QStringLiteral("未知用户")));
    row.tag = friendThread->noticeId.isEmpty() ? QString() : t(QStringLiteral("通知"));
    const models::Message& last = friendThread->last;
    // A call's line is worded now: its text is in the language of the call.
    row.preview = last.call() && !last.recalled() ? callNoteSummary(*last.call()) : chat::messagePreview(last);
    row.time = formatTime(friendThread->last.at(), models::timeFromMilliseconds(now));
    row.unread = friendThread->unread;
    row.muted = peer.muted;
    row.avatar = chat::friendAvatar(peer);
  } else if (const auto* own = std::get_if<BroadcastThread>(&thread)) {
    row.paneKey = {QStringLiteral("broadcast"), own->broadcast.id};
    row.kind = QStringLiteral("broadcast");
    row.title = broadcastTitle(*account_, own->broadcast);
    row.tag = t(QStringLiteral("通知"));
    // A broadcast without any item yet keeps an empty preview and time.
    if (own->last) {
      row.preview = own->last->preview;
      row.time = formatTime(own->last->at, models::timeFromMilliseconds(now));
    }
    row.unread = AppState::broadcastUnread(*account_, own->broadcast.id);
    row.avatar = {.seed = own->broadcast.id, .label = QStringLiteral("📢")};
  } else {
    const GroupPtr& shown = std::get<std::shared_ptr<models::Group>>(thread);
    const models::Group& group = *shown;
    row.paneKey = {QStringLiteral("group"), group.gid};
    row.kind = QStringLiteral("group");
    row.title = group.name;
    row.tag = groupTagText();
    const std::optional<QString> statusNote = groupStatusNote(group);
    // A note on the group's status takes the place of the preview, while the time below remains
    // that of the last message.
    row.preview = statusNote ? *statusNote : groupPreview(state_, account_, shown);
    if (const models::Message* last = group.last()) {
      row.time = formatTime(last->at(), models::timeFromMilliseconds(now));
    }
    row.previewAlert = group.status != models::GroupStatus::active || group.deletePending.has_value();
    row.unread = group.unread;
    row.avatar = {.seed = group.gid, .label = group.name};
  }
  // What the person typed and did not send stands in for the last message.
  if (const QString draft = state_.composerDraft(*account_, chatThreadDraftKey(thread)); !draft.isEmpty()) {
    // simplified() folds line breaks and runs of blanks into single spaces, so a draft of several
    // lines fits the one line of the row. The alert flag sets it apart from a real message; time
    // and unread count stay as they were.
    row.preview = t(QStringLiteral("[草稿] {p0}"), {{QStringLiteral("p0"), draft.simplified()}});
    row.previewAlert = true;
  }
  row.key = joinedKey(row.paneKey);
  // The whole list of parts has to match, so opening a friend's plain chat does not mark a notice
  // thread with that friend.
  row.selected = home_.paneKeyParts() == row.paneKey;
  return row;
}

// paneKey stays empty, which is how open knows that the row leads nowhere. The key holds the
// inviter next to the id, so invitations from two people under one id keep separate rows.
ChatListRow ChatListModel::rowOf(const models::GroupInvite& invite) const {
  const bool accepted = acceptedInvite(invite);
  ChatListRow row;
  row.key = joinedKey({QStringLiteral("invite"), invite.id, invite.from});
  row.kind = QStringLiteral("invite");
  row.title = invite.name;
  row.avatar = {.seed = invite.id, .label = QStringLiteral("✉")};
  row.preview = inviteStatus(*account_, invite, accepted);
  row.invite = accepted ? QStringLiteral("accepted") : QStringLiteral("pending");
  // Looked up by key in replying_, so the busy mark outlives each rebuild of the rows while a
  // reply is under way.
  row.busy = replying_.contains(row.key);
  return row;
}

ChatListRow ChatListModel::rowOf(const models::GroupDraft& draft) const {
  ChatListRow row;
  row.paneKey = {QStringLiteral("draft"), draft.id};
  row.key = joinedKey(row.paneKey);
  row.kind = QStringLiteral("draft");
  row.title = draft.name;
  row.avatar = {.seed = draft.id, .label = QStringLiteral("👥")};
  // With 2 of 5 invitees agreed this reads "建群中：2/5 位已同意".
  row.preview = t(QStringLiteral("建群中：{p0}/{p1} 位已同意"),
                  {{QStringLiteral("p0"), QString::number(draft.accepted.size())},
                   {QStringLiteral("p1"), QString::number(draft.invitees.size())}});
  row.selected = home_.paneKeyParts() == row.paneKey;
  return row;
}

QList<ChatListRow> ChatListModel::fixedRows() const {
  QList<ChatListRow> rows;
  // Invitations and drafts belong to the plain list only; any search text or any filter but "all"
  // hides them.
  if (!search_.trimmed().isEmpty() || filter_ != QLatin1String("all")) return rows;
  for (const models::GroupInvite& invite : account_->groupInvites) {
    if (!invite.hidden) rows.append(rowOf(invite));
  }
  for (const models::GroupDraft& draft : account_->groupDrafts) rows.append(rowOf(draft));
  return rows;
}

void ChatListModel::refresh() {
  // Read before applyRows changes rows_, for the comparison at the end.
  const bool wasEmpty = rows_.isEmpty();
  const QString query = search_.trimmed().toLower();
  QList<ChatListRow> next = fixedRows();
  QHash<QString, ChatThread> threads;
  for (const ChatThread& thread : mergedThreads(*account_)) {
    if (!admits(thread, query)) continue;
    ChatListRow row = rowOf(thread);
    threads.insert(row.key, thread);
    next.append(std::move(row));
  }
  // Replaced before rows_ changes, so that a lookup made during that change already finds the new
  // threads.
  threads_ = std::move(threads);
  applyRows(rows_, std::move(next));
  // Signals when the list becomes empty or stops being so, and at each refresh while it is empty,
  // since the text shown then depends on the search and the filter.
  if (wasEmpty != rows_.isEmpty() || rows_.isEmpty()) emit rowsChanged();
}

// Null for a row out of range and for invitations and drafts, which are not in threads_. The
// pointer leads into threads_ and holds only until the next refresh, so whoever suspends must copy
// the thread first.
const ChatThread* ChatListModel::threadOf(int row) const {
  if (row < 0 || row >= rows_.size()) return nullptr;
  const auto it = threads_.constFind(rows_[row].key);
  return it == threads_.constEnd() ? nullptr : &*it;
}

// Finds the invitation by building its key again and comparing. The pointer leads into the
// account's own list, so it must not be kept across a suspension.
models::GroupInvite* ChatListModel::inviteOf(int row) const {
  if (row < 0 || row >= rows_.size() || rows_[row].kind != QLatin1String("invite")) return nullptr;
  for (models::GroupInvite& invite : account_->groupInvites) {
    if (joinedKey({QStringLiteral("invite"), invite.id, invite.from}) == rows_[row].key) return &invite;
  }
  return nullptr;
}

void ChatListModel::open(int row) {
  // An invitation opens nothing: it is answered by its buttons.
  if (row < 0 || row >= rows_.size() || rows_[row].paneKey.isEmpty()) return;
  home_.open(rows_[row].paneKey);
}

// runMenu builds this list again and picks by position, so the same row must give the same entries
// in the same order. A friend's row has the contact at 0 and deleting at 1; a group's row has
// deleting at 0. Drafts and pending invitations have no entries.
QVariantList ChatListModel::menuEntries(int row) const {
  QVariantList entries;
  if (row < 0 || row >= rows_.size()) return entries;
  const QString& kind = rows_[row].kind;
  const auto entry = [](const char* label, const char* icon, bool destructive) {
    return QVariantMap{{QStringLiteral("label"), t(QString::fromUtf8(label))},
                       {QStringLiteral("icon"), QString::fromUtf8(icon)},
                       {QStringLiteral("destructive"), destructive}};
  };
  if (kind == QLatin1String("chat") || kind == QLatin1String("notice")) {
    entries.append(entry("联系人信息", "👤", false));
  }
  if (threadOf(row)) entries.append(entry("删除会话", "🗑", true));
  if (rows_[row].invite == QLatin1String("accepted")) entries.append(entry("删除", "🗑", true));
  return entries;
}

void ChatListModel::chooseMenu(int row, int entry) { startDetached(runMenu(row, entry), QStringLiteral("chat list menu")); }

QCoro::Task<void> ChatListModel::runMenu(int row, int entry) {
  const QVariantList entries = menuEntries(row);
  if (entry < 0 || entry >= entries.size()) co_return;
  // Entries carry no id, so the translated label tells them apart; two labels that read alike in
  // some language would be confused.
  const QString label = entries[entry].toMap().value(QStringLiteral("label")).toString();
  if (label == t(QStringLiteral("联系人信息"))) {
    // Part 1 of the pane key is the friend's SID, for a notice thread as well as for a plain chat.
    home_.open({QStringLiteral("friend"), rows_[row].paneKey.value(1)});
    co_return;
  }
  // No test for acceptance is needed: a pending invitation has no entries, so the range check
  // above has already ended it.
  if (models::GroupInvite* invite = inviteOf(row)) {
    state_.groupState().hideGroupInvite(*invite);
    co_return;
  }
  co_await deleteThread(row);
}

// Matches what deleteRow can act on: a row with a thread, or an invitation already accepted.
bool ChatListModel::canDelete(int row) const {
  return threadOf(row) != nullptr || (row >= 0 && row < rows_.size() && rows_[row].invite == QLatin1String("accepted"));
}

void ChatListModel::deleteRow(int row) {
  // A pending invitation falls through to deleteThread, which finds no thread for it and ends
  // without asking.
  if (models::GroupInvite* invite = inviteOf(row); invite && acceptedInvite(*invite)) {
    state_.groupState().hideGroupInvite(*invite);
    return;
  }
  startDetached(deleteThread(row), QStringLiteral("chat list delete"));
}

QCoro::Task<void> ChatListModel::deleteThread(int row) {
  const ChatThread* found = threadOf(row);
  if (!found) co_return;
  // Copied before the question is shown: a refresh while the dialog is open replaces threads_ and
  // would leave the pointer dangling. The variant pointers below therefore point into this copy.
  const ChatThread thread = *found;
  const AccountPtr account = account_;
  QPointer<ChatListModel> alive(this);
  const auto* friendThread = std::get_if<FriendThread>(&thread);
  const auto* own = std::get_if<BroadcastThread>(&thread);
  const auto* group = std::get_if<std::shared_ptr<models::Group>>(&thread);
  QString content;
  if (friendThread) {
    content = t(QStringLiteral("将清空与“{p0}”在本机的聊天记录，无法恢复。"),
                {{QStringLiteral("p0"), friendThread->conversation->peer->displayName(chatListUnknownName())}});
  } else if (group) {
    content = t(QStringLiteral("将清空“{p0}”在本机的聊天记录，不会退出群聊，无法恢复。"),
                {{QStringLiteral("p0"), (*group)->name}});
  } else {
    content = t(QStringLiteral("将删除这个通知会话，成员的回复仍在各自的聊天里。"));
  }
  ConfirmRequest question{.title = t(QStringLiteral("删除会话？")),
                          .content = content,
                          .confirmLabel = t(QStringLiteral("删除")),
                          .destructive = true,
                          .icon = QStringLiteral("delete")};
  const std::optional<bool> answer = co_await ui_.confirm(std::move(question));
  // A dialog closed without an answer compares unequal to true and ends here like a refusal. The
  // model is tested first, because state_ is reached through it.
  if (!alive || answer != true) co_return;
  if (own) {
    // Refused by the state while a send of the broadcast runs.
    state_.deleteBroadcast(account, own->broadcast.id);
  } else if (group) {
    // None of the deletions is followed by a use of the model, so it is not tested again after
    // these awaits.
    co_await state_.groupState().clearGroupMessages(account, *group);
  } else if (friendThread->noticeId.isEmpty()) {
    co_await state_.deletePrivateMessages(account, friendThread->conversation);
  } else {
    co_await state_.deleteNoticeThread(account, friendThread->conversation, friendThread->noticeId);
  }
}

void ChatListModel::answerInvite(int row, bool accept) {
  startDetached(replyInvite(row, accept), QStringLiteral("group invitation reply"));
}

QCoro::Task<void> ChatListModel::replyInvite(int row, bool accept) {
  const models::GroupInvite* invite = inviteOf(row);
  // Stops a second press while the first reply is still running, and any reply to an invitation
  // already accepted.
  if (!invite || rows_[row].busy || acceptedInvite(*invite)) co_return;
  // Invitation and key are copied because the refresh and the reply itself may change the list,
  // after which the row number can stand for another row.
  const models::GroupInvite held = *invite;
  const QString key = rows_[row].key;
  const AccountPtr account = account_;
  QPointer<ChatListModel> alive(this);
  // Marked before the refresh, so the row turns busy before the reply starts.
  replying_.insert(key);
  refresh();
  const std::optional<QString> failure = co_await replyFailure(state_, account, held, accept);
  // With the model gone there is no row to release, and the window for the message is reached
  // through the model too.
  if (!alive) co_return;
  // Released after success and failure alike, since replyFailure hands errors back as text; a row
  // left in the set would stay busy and refuse further replies.
  replying_.remove(key);
  refresh();
  if (failure) showSnack(ui_, t(QStringLiteral("操作失败：{p0}"), {{QStringLiteral("p0"), *failure}}));
}

QVariantList ChatListModel::newChatEntries() {
  QVariantList entries;
  // The values are codes that newChat switches on, not positions: the menu follows the order
  // written here, which starts with 1 and then 0.
  for (const auto& [value, label, icon] : {std::tuple{1, "新增联系人", "👤"}, std::tuple{0, "新增群组", "👥"},
                                           std::tuple{5, "新增主题群组", "🗂"}, std::tuple{2, "新增通知", "📢"},
                                           std::tuple{3, "拨打语音", "📞"}, std::tuple{4, "拨打视频", "🎥"}}) {
    entries.append(QVariantMap{{QStringLiteral("value"), value},
                               {QStringLiteral("label"), t(QString::fromUtf8(label))},
                               {QStringLiteral("icon"), QString::fromUtf8(icon)}});
  }
  return entries;
}

// The contact page opens as a pane, the others run their own flow. The last argument alone
// separates a plain group from a themed one, and a voice call from a video call. A value outside 0
// to 5 does nothing.
void ChatListModel::newChat(int value) {
  const NewChatFlows& flows = newChatFlows();
  switch (value) {
    case 1: home_.open({QStringLiteral("new"), QStringLiteral("1")}); break;
    case 0: flows.newGroup(this, account_, false); break;
    case 5: flows.newGroup(this, account_, true); break;
    case 2: flows.newBroadcast(this, account_); break;
    case 3: flows.newCall(this, account_, false); break;
    case 4: flows.newCall(this, account_, true); break;
    default: break;
  }
}

}  // namespace velaro::app

#include "moc_chat_list_model.cpp"
