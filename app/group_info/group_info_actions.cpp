/*
 * Carries out what a user can do from a group's info page: member actions, proposals, leaving, and
 * deleting the conversation. memberActions() decides which entries a member gets, memberMenu()
 * shows them, and runMemberAction() maps the chosen key to its method. Changes that need admin
 * approval are wrapped in a Command and go through propose(), which reports the outcome in a
 * snack. Dialogs and state calls suspend these coroutines, so they hold a QPointer to the object
 * and stop if it has gone in the meantime.
 */
#include "group_info/group_info_actions.h"

#include <QPointer>

#include "group_actions/group_helpers.h"
#include "group_actions/group_text_dialog.h"
#include "group_actions/proposal_texts.h"
#include "l10n/localisation.h"
#include "runtime/detached.h"
#include "runtime/errors.h"
#include "services/messaging/group/proposal_rules.h"
#include "ui/feedback.h"

namespace velaro::app {
namespace {

constexpr int kNameMax = 64;
constexpr int kAnnouncementMax = 1000;
// Only fills in the warning text of leave(). The decision itself comes from
// GroupState::leaveWouldDissolve(), so the two must agree.
constexpr int kLeaveDissolvesBelow = 3;

QString withCount(const char* text, int count) {
  return t(QString::fromUtf8(text), {{QStringLiteral("p0"), QString::number(count)}});
}

// The key is what runMemberAction() compares, so a new key needs a branch there. A value in
// disabled is the reason shown for an entry that cannot be used.
MemberActionEntry entry(const char* key, const char* title, const char* icon,
                        std::optional<QString> disabled = std::nullopt, bool danger = false) {
  return {.key = QString::fromLatin1(key),
          .title = t(QString::fromUtf8(title)),
          .icon = QString::fromUtf8(icon),
          .disabled = std::move(disabled),
          .danger = danger};
}

}  // namespace

GroupInfoActions::GroupInfoActions(GroupInfoServices services, AccountPtr account, GroupPtr group,
                                   std::function<void()> onDeleted, QObject* parent)
    : QObject(parent),
      services_(services),
      account_(std::move(account)),
      group_(std::move(group)),
      onDeleted_(std::move(onDeleted)) {}

bool GroupInfoActions::usable() const { return groupUsable(*group_); }

// A group that is not usable makes this false, even for its admins, which also hides the admin
// entries in memberActions().
bool GroupInfoActions::iAmAdmin() const { return usable() && services_.state.groupState().isGroupAdmin(*account_, *group_); }

QString GroupInfoActions::nameOf(const QString& sid) const {
  return services_.state.groupState().memberName(account_, group_, sid);
}

FriendPtr GroupInfoActions::friendOf(const QString& sid) const {
  for (const FriendPtr& contact : account_->friends) {
    if (contact->sid == sid) return contact;
  }
  return nullptr;
}

// Builds the list anew from the current state at each call. For a plain member looking at another
// plain member who is not a friend or a local account, a usable group gives remark, friend and
// report.
QList<MemberActionEntry> GroupInfoActions::memberActions(const QString& sid) const {
  const models::Group& group = *group_;
  const QString& me = account_->sid();
  // Gives the reason why this proposal cannot be made now, or none. The entry is still listed with
  // that reason, so the user sees why it is blocked.
  const auto refusal = [&](models::ProposalType type, bool rejoin = false) {
    return messaging::cannotPropose(group, me, type, rejoin);
  };
  QList<MemberActionEntry> entries{entry("remark", "群内备注", "📝")};
  const bool isFriend = friendOf(sid) != nullptr;
  // Leaves out oneself and the other accounts of this device, as well as people who are friends
  // already.
  if (usable() && !isFriend && sid != me && !services_.state.isLocalAccount(sid)) {
    std::optional<QString> asked;
    // A request still waiting for its answer keeps the entry visible but disabled.
    if (account_->pending.contains(sid)) asked = t(QStringLiteral("已申请，等待对方同意"));
    entries.append(entry("friend", "加为好友", "➕", std::move(asked)));
  }
  // Offered for friends only, since rejoin() needs the friend's contact to send the invitation.
  if (usable() && isFriend) {
    entries.append(entry("rejoin", "邀请重新入群（对方换了设备）", "🔁", refusal(models::ProposalType::addMember, true)));
  }
  if (iAmAdmin()) {
    // Revoke and appoint exclude each other, so an admin sees the one that fits the member's
    // present role.
    if (group.isAdmin(sid)) {
      entries.append(entry("revoke", "取消管理员", "☆", refusal(models::ProposalType::revokeAdmin)));
    } else {
      entries.append(entry("appoint", "设为管理员", "★", refusal(models::ProposalType::appointAdmin)));
    }
    entries.append(entry("remove", "移除成员", "🚫", refusal(models::ProposalType::removeMember), true));
  }
  // Added outside the checks above, so reporting stays possible in a group that is no longer
  // usable.
  entries.append(entry("report", "举报", "⚠", std::nullopt, true));
  return entries;
}

// A key without a branch does nothing. Appoint and revoke propose at once, while remove asks for
// confirmation first.
QCoro::Task<void> GroupInfoActions::runMemberAction(QString sid, QString key) {
  if (key == u"remark") {
    co_await remark(std::move(sid));
  } else if (key == u"friend") {
    co_await requestFriend(std::move(sid));
  } else if (key == u"rejoin") {
    co_await rejoin(std::move(sid));
  } else if (key == u"appoint") {
    AppState& state = services_.state;
    // The SID is copied into the command, which propose() keeps until the proposal has been made.
    const Command command = [&state, account = account_, group = group_, sid] {
      return state.groupState().proposeAppointAdmin(account, group, sid);
    };
    co_await propose(command);
  } else if (key == u"revoke") {
    AppState& state = services_.state;
    const Command command = [&state, account = account_, group = group_, sid] {
      return state.groupState().proposeRevokeAdmin(account, group, sid);
    };
    co_await propose(command);
  } else if (key == u"report") {
    QCoro::Task<bool> reporting = services_.users.reportUser(this, account_, nameOf(sid), sid, QString());
    co_await std::move(reporting);
  } else if (key == u"remove") {
    co_await removeMember(std::move(sid));
  }
}

QCoro::Task<void> GroupInfoActions::memberMenu(QString sid, QPointF at, bool enabledOnly) {
  QPointer<GroupInfoActions> self(this);
  QList<QString> keys;
  QList<MenuEntry> items;
  for (const MemberActionEntry& action : memberActions(sid)) {
    // Skipped before either list grows, so keys and items keep the same positions. If a disabled
    // friend entry is dropped from remark, friend, report, then choice 1 is report in both.
    if (enabledOnly && action.disabled) continue;
    keys.append(action.key);
    items.append({.label = action.title, .icon = action.icon, .destructive = action.danger, .disabled = action.disabled});
  }
  QCoro::Task<std::optional<int>> asking = services_.ui.menu(at, std::move(items));
  const std::optional<int> chosen = co_await std::move(asking);
  // The range is checked because the index comes from the menu and is used directly on keys.
  if (!chosen || !self || *chosen < 0 || *chosen >= keys.size()) co_return;
  co_await runMemberAction(std::move(sid), keys[*chosen]);
}

QCoro::Task<void> GroupInfoActions::remark(QString sid) {
  QPointer<GroupInfoActions> self(this);
  // May be null when the member has no remark. The text is copied into the prompt before the
  // await, so the pointer is not used after it.
  const QString* current = group_->remarks.find(sid);
  QCoro::Task<std::optional<QString>> asking =
      promptText(services_.ui, t(QStringLiteral("群内备注")), t(QStringLiteral("只在本机显示，不会传输")),
                 current ? *current : QString());
  const std::optional<QString> text = co_await std::move(asking);
  // Only a cancelled prompt stops here; an empty text is passed on to setMemberRemark().
  if (!text || !self) co_return;
  services_.state.groupState().setMemberRemark(*group_, sid, *text);
}

QCoro::Task<void> GroupInfoActions::requestFriend(QString sid) {
  AppState& state = services_.state;
  QPointer<GroupInfoActions> self(this);
  QCoro::Task<std::optional<QString>> asking =
      promptText(services_.ui, t(QStringLiteral("加为好友")), t(QStringLiteral("打个招呼（可选）")));
  const std::optional<QString> greeting = co_await std::move(asking);
  // The greeting is optional: an empty one still sends the request, a cancelled prompt does not.
  if (!greeting || !self) co_return;
  // Cleared so that the failure text below cannot show an error left by an earlier action.
  state.clearLastError();
  QCoro::Task<bool> requesting = state.groupState().requestGroupMember(account_, group_, sid, greeting->trimmed());
  const bool sent = co_await std::move(requesting);
  if (!self) co_return;
  if (sent) {
    showSnack(services_.ui, t(QStringLiteral("已发送好友请求，等待对方同意")));
  } else {
    showSnack(services_.ui, t(QStringLiteral("申请失败：{p0}"), {{QStringLiteral("p0"), state.lastError().value_or(QString())}}));
  }
}

QCoro::Task<void> GroupInfoActions::rejoin(QString sid) {
  const FriendPtr contact = friendOf(sid);
  // Looked up again here, because the contact may have been removed while the menu was open.
  if (!contact) co_return;
  QPointer<GroupInfoActions> self(this);
  // The exception is kept instead of being reported in the handler, so the one check of self below
  // covers success and failure alike.
  std::exception_ptr failure;
  try {
    co_await services_.state.groupState().proposeRejoin(account_, group_, contact);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  showSnack(services_.ui, failure ? groupActionError(failure) : t(QStringLiteral("已发出邀请，对方同意后发起入群提案")));
}

QCoro::Task<void> GroupInfoActions::removeMember(QString sid) {
  QPointer<GroupInfoActions> self(this);
  QCoro::Task<bool> asking =
      confirmed(t(QStringLiteral("移除 {p0}？"), {{QStringLiteral("p0"), nameOf(sid)}}), needApprovalHint(*group_),
                t(QStringLiteral("移除成员")), false);
  // This answer only permits making the proposal; the removal itself still needs the approvals
  // named in the hint.
  const bool yes = co_await std::move(asking);
  if (!yes || !self) co_return;
  AppState& state = services_.state;
  const Command command = [&state, account = account_, group = group_, sid] {
    return state.groupState().proposeRemove(account, group, sid);
  };
  co_await propose(command);
}

QCoro::Task<void> GroupInfoActions::rename() {
  QPointer<GroupInfoActions> self(this);
  // A copy, because the group's name may change while the dialog is open. The typed name is
  // compared with what the dialog started from.
  const QString current = group_->name;
  GroupTextDialogOptions options{.initial = current,
                                 .max = kNameMax,
                                 .tooLong = withCount("群名最多 {p0} 个字", kNameMax)};
  QCoro::Task<std::optional<QString>> asking =
      showGroupTextDialog(services_.ui, t(QStringLiteral("发起提案")), t(QStringLiteral("修改群名")), std::move(options));
  const std::optional<QString> typed = co_await std::move(asking);
  if (!typed || !self) co_return;
  const QString name = typed->trimmed();
  // With the current name "Team", typing " Team " is trimmed to the same name and proposes
  // nothing.
  if (name.isEmpty() || name == current) co_return;
  AppState& state = services_.state;
  const Command command = [&state, account = account_, group = group_, name] {
    return state.groupState().proposeRename(account, group, name);
  };
  co_await propose(command);
}

QCoro::Task<void> GroupInfoActions::announce() {
  QPointer<GroupInfoActions> self(this);
  const QString current = group_->announcement;
  // Unlike a name, an announcement may be emptied: empty text is proposed as long as the current
  // one is not empty too.
  GroupTextDialogOptions options{.initial = current,
                                 .max = kAnnouncementMax,
                                 .tooLong = withCount("群公告最多 {p0} 个字", kAnnouncementMax),
                                 .allowEmpty = true,
                                 .multiline = true};
  QCoro::Task<std::optional<QString>> asking = showGroupTextDialog(
      services_.ui, t(QStringLiteral("发起提案")), t(QStringLiteral("修改群公告")), std::move(options));
  const std::optional<QString> typed = co_await std::move(asking);
  if (!typed || !self) co_return;
  const QString text = typed->trimmed();
  if (text == current) co_return;
  AppState& state = services_.state;
  const Command command = [&state, account = account_, group = group_, text] {
    return state.groupState().proposeAnnounce(account, group, text);
  };
  co_await propose(command);
}

QCoro::Task<void> GroupInfoActions::leave() {
  QPointer<GroupInfoActions> self(this);
  // Chosen before the question is shown, so the user learns beforehand if leaving would end the
  // group for everyone.
  const QString body = GroupState::leaveWouldDissolve(*group_)
                           ? withCount("你退出后成员不足 {p0} 人，群将自动解散", kLeaveDissolvesBelow)
                           : t(QStringLiteral("退出后不再收到这个群的消息，本机的聊天记录会保留。"));
  QCoro::Task<bool> asking = confirmed(t(QStringLiteral("退出这个群？")), body, t(QStringLiteral("退出")), false);
  const bool yes = co_await std::move(asking);
  if (!yes || !self) co_return;
  std::exception_ptr failure;
  try {
    // Leaving is not a proposal, so it calls the state directly and has its own success text.
    co_await services_.state.groupState().leaveGroup(account_, group_);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  showSnack(services_.ui, failure ? groupActionError(failure) : t(QStringLiteral("正在退出群")));
}

QCoro::Task<void> GroupInfoActions::dissolve() {
  QPointer<GroupInfoActions> self(this);
  QCoro::Task<bool> asking =
      confirmed(t(QStringLiteral("解散这个群？")), dissolveHint(*group_), t(QStringLiteral("解散群")), true);
  const bool yes = co_await std::move(asking);
  if (!yes || !self) co_return;
  AppState& state = services_.state;
  const Command command = [&state, account = account_, group = group_] {
    return state.groupState().proposeDissolve(account, group);
  };
  co_await propose(command);
}

QCoro::Task<void> GroupInfoActions::deleteConversation() {
  QPointer<GroupInfoActions> self(this);
  QCoro::Task<bool> asking = confirmed(
      t(QStringLiteral("删除这个群会话？")),
      t(QStringLiteral("本机的群聊记录会被删除且无法恢复，之后也收不到这个群的消息。其他成员不会收到通知。")),
      t(QStringLiteral("删除")), true);
  const bool yes = co_await std::move(asking);
  if (!yes || !self) co_return;
  // The page goes at once; the removal (leaving first) goes on without it.
  startDetached(services_.state.groupState().removeGroupConversation(account_, group_), QStringLiteral("delete group"));
  // Comes last, so nothing here touches the object after the callback, which may close the page
  // that owns it. An empty callback is allowed.
  if (onDeleted_) onDeleted_();
}

QCoro::Task<void> GroupInfoActions::reportGroup() {
  QCoro::Task<void> reporting = services_.groups.reportGroup(this, account_, group_);
  co_await std::move(reporting);
}

// Puts a yes-or-no question to the user. A dialog closed without an answer counts as no, so the
// callers go on only after an explicit yes.
QCoro::Task<bool> GroupInfoActions::confirmed(QString title, QString body, QString confirmLabel, bool warning) {
  ConfirmRequest request{.title = std::move(title),
                         .content = std::move(body),
                         .confirmLabel = std::move(confirmLabel),
                         .destructive = true,
                         .icon = warning ? QStringLiteral("⚠") : QString()};
  QCoro::Task<std::optional<bool>> asking = showConfirmDialog(services_.ui, std::move(request));
  const std::optional<bool> answer = co_await std::move(asking);
  co_return answer.value_or(false);
}

// Shared end of the proposing actions. The command is held by value, so its captured account,
// group and text outlive the await even if this object does not. Exceptions stop here and become a
// snack; callers therefore cannot tell a failed proposal from one that was made.
QCoro::Task<void> GroupInfoActions::propose(Command command) {
  QPointer<GroupInfoActions> self(this);
  std::exception_ptr failure;
  try {
    co_await command();
  } catch (...) {
    failure = std::current_exception();
  }
  // With the page gone the result is dropped silently, although the proposal itself may have gone
  // through.
  if (!self) co_return;
  showSnack(services_.ui, failure ? groupActionError(failure) : t(QStringLiteral("已发起提案，等管理员同意")));
}

}  // namespace velaro::app
