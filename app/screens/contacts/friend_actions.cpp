/*
 * Carries out the actions on one friend, asking the user first where an answer is needed and then
 * changing the state. The coroutines that use members after a wait share one pattern: take a
 * guarded pointer to this object, await the answer, and go on only if the object still exists.
 * Blocking, deleting and a report that ends in a block finish with the callback through which the
 * page leaves.
 */
#include "screens/contacts/friend_actions.h"

#include <QPointer>

#include "call_screens/call_guards.h"
#include "l10n/localisation.h"
#include "screens/chat/chat_page_hooks.h"
#include "ui/feedback.h"

namespace velaro::app {

// The services are kept as references, so they must outlive this object.
FriendActions::FriendActions(FriendActionServices services, AccountPtr account, FriendPtr contact, bool fromChat,
                             QObject* parent)
    : QObject(parent),
      services_(services),
      account_(std::move(account)),
      contact_(std::move(contact)),
      fromChat_(fromChat) {}

bool FriendActions::callsOffered() const { return services_.state.calls() && !contact_->demo; }

QString FriendActions::name() const { return contact_->displayName(t(QStringLiteral("未知用户"))); }

void FriendActions::openChat() {
  if (fromChat_) {
    backToChat();
  } else {
    chatPageHooks().showChatPage(account_, contact_, {});
  }
}

void FriendActions::callFriend(bool video) {
  AppState& state = services_.state;
  // Tested again because the call service may have gone since the buttons were drawn; it also
  // makes the dereference of calls() below valid.
  if (!callsOffered()) return;
  if (const std::optional<QString> refusal = callRefusal(state, *contact_)) {
    showSnack(services_.ui, *refusal);
    return;
  }
  services_.calls.open(*state.calls(), account_, contact_, video);
}

QCoro::Task<void> FriendActions::editNote() {
  QPointer<FriendActions> self(this);
  QCoro::Task<std::optional<QString>> asking = promptText(
      services_.ui, t(QStringLiteral("设置备注")), t(QStringLiteral("只在本机显示，对方看不到")), contact_->note);
  const std::optional<QString> note = co_await std::move(asking);
  // No answer leaves the note as it was, whereas an empty string counts as an answer and is passed
  // on.
  if (!note || !self) co_return;
  services_.state.setFriendNote(contact_, *note);
}

void FriendActions::setMuted(bool muted) { services_.state.setFriendMuted(contact_, muted); }

QCoro::Task<void> FriendActions::reportFriend() {
  QPointer<FriendActions> self(this);
  QCoro::Task<bool> reporting =
      services_.reports.reportUser(this, account_, name(), contact_->sid, QString());
  const bool blocked = co_await std::move(reporting);
  // A report that did not block the friend keeps the page open.
  if (blocked && self) leaveAfterGone();
}

// Takes its strings by value so that they belong to the coroutine. Nothing after the await touches
// a member, so it may finish once the object is gone; callers check that themselves.
QCoro::Task<bool> FriendActions::confirmed(QString title, QString content, QString confirmLabel) {
  ConfirmRequest request{.title = std::move(title),
                         .content = std::move(content),
                         .confirmLabel = std::move(confirmLabel),
                         .destructive = true};
  QCoro::Task<std::optional<bool>> asking = showConfirmDialog(services_.ui, std::move(request));
  const std::optional<bool> answer = co_await std::move(asking);
  // A dialog closed without an answer counts as a no.
  co_return answer.value_or(false);
}

QCoro::Task<void> FriendActions::blockFriend() {
  QPointer<FriendActions> self(this);
  QCoro::Task<bool> asking = confirmed(
      t(QStringLiteral("加入黑名单")),
      t(QStringLiteral("加入后不再接收对方的消息和好友请求，对方不会收到通知。可以在\"账号 → 黑名单\"里移出。")),
      t(QStringLiteral("加入")));
  const bool yes = co_await std::move(asking);
  if (!yes || !self) co_return;
  services_.state.block(account_, contact_->sid, name());
  // Leaving comes last: the page owns this object and may destroy it here, so no member may be
  // used afterwards.
  leaveAfterGone();
}

QCoro::Task<void> FriendActions::removeFriend() {
  QPointer<FriendActions> self(this);
  QCoro::Task<bool> asking = confirmed(t(QStringLiteral("删除好友")),
                                       t(QStringLiteral("将销毁与对方的好友关系密钥、密钥簿和本机聊天记录，无法恢复。")),
                                       t(QStringLiteral("删除")));
  const bool yes = co_await std::move(asking);
  // Both tests matter: a yes that arrives after the page went deletes nothing.
  if (!yes || !self) co_return;
  services_.state.removeFriend(account_, contact_);
  leaveAfterGone();
}

}  // namespace velaro::app
