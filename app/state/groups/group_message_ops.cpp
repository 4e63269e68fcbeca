#include "bindings/messaging.h"
#include "l10n/localisation.h"
#include "runtime/detached.h"
#include "services/messaging/group/group_messenger.h"
#include "state/app_state.h"
#include "state/conversations/failure_scopes.h"
#include "state/conversations/message_lookup.h"

// The user's commands on the messages of a group: each goes to the group
// first and is applied locally with the id of the message that carried it.
namespace velaro::app {

QCoro::Task<void> AppState::pinGroupMessage(AccountPtr account, GroupPtr group, models::Message message,
                                            bool pinned) {
  if (pinned && !message.canPin()) co_return;
  const QString own = account->sid();
  if (!group->isAdmin(own)) {
    lastError = t(QStringLiteral("只有管理员可以置顶"));
    notifyListeners();
    co_return;
  }
  const std::int64_t tsMs = clock_.nowMs();
  const QString target = message.id();
  messaging::GroupInnerBuilder encode = [own, target, pinned](const QString& id, std::int64_t ts) {
    return encodePin({.header = {.id = id, .from = own, .fk_hash = {}, .ts = ts}, .target_id = target, .pinned = pinned});
  };
  messaging::GroupSendOptions at{.tsMs = tsMs};
  QCoro::Task<QString> sending = _groups().send(account, group, std::move(encode), at);
  const std::optional<QString> op = co_await recorded(std::move(sending), *this);
  if (!op) co_return;
  if (group->applyPin(target, {.on = pinned, .ts = tsMs, .op = *op, .by = own})) notifyListeners();
}

QCoro::Task<void> AppState::pinGroupMessage(AccountPtr account, GroupPtr group, QString messageId, bool pin) {
  const models::Message* target = findMessage(*group, messageId);
  if (!target) co_return;
  const models::Message message = *target;
  co_await pinGroupMessage(std::move(account), std::move(group), message, pin);
}

QCoro::Task<void> AppState::reactToGroupMessage(AccountPtr account, GroupPtr group, models::Message message,
                                                QString reaction, bool on) {
  const std::int64_t tsMs = clock_.nowMs();
  const QString own = account->sid();
  const QString target = message.id();
  messaging::GroupInnerBuilder encode = [own, target, reaction, on](const QString& id, std::int64_t ts) {
    return encodeReaction({.header = {.id = id, .from = own, .fk_hash = {}, .ts = ts},
                           .target_id = target,
                           .emoji = reaction,
                           .remove = !on});
  };
  messaging::GroupSendOptions at{.tsMs = tsMs};
  QCoro::Task<QString> sending = _groups().send(account, group, std::move(encode), at);
  const std::optional<QString> op = co_await recorded(std::move(sending), *this);
  if (!op) co_return;
  if (group->applyReaction(target, reaction, own, {.on = on, .ts = tsMs, .op = *op})) notifyListeners();
}

QCoro::Task<void> AppState::nudgeGroupMember(AccountPtr account, GroupPtr group, QString sid) {
  if (group->dropped || group->status != models::GroupStatus::active) co_return;
  if (_nudgeThrottled(account->sid() + QLatin1Char(' ') + group->gid + QLatin1Char(' ') + sid)) co_return;
  QCoro::Task<QString> sending = _groups().sendNudge(account, group, sid);
  const std::optional<QString> id = co_await recorded(std::move(sending), *this);
  if (!id) {
    notifyListeners();
    co_return;
  }
  // Every member files the note under the same id.
  QCoro::Task<void> noting = addGroupNote(account, group, t("我拍了拍{p0}", {{"p0", memberName(account, group, sid)}}),
                                          QStringLiteral("nudge-") + *id, {account->sid(), sid});
  co_await std::move(noting);
}

QCoro::Task<void> AppState::recallGroupMessage(AccountPtr account, GroupPtr group, models::Message message) {
  if (!message.canRecall(_now())) co_return;
  const QString own = account->sid();
  const QString target = message.id();
  messaging::GroupInnerBuilder encode = [own, target](const QString& id, std::int64_t ts) {
    return encodeRecall({.header = {.id = id, .from = own, .fk_hash = {}, .ts = ts}, .target_id = target});
  };
  QCoro::Task<QString> sending = _groups().send(account, group, std::move(encode));
  if (!co_await recorded(std::move(sending), *this)) co_return;
  // The recall has gone out: a failed save is only logged.
  QCoro::Task<void> applying = _applyRecall(account, group, message);
  co_await logTypeOnFailure(std::move(applying), QStringLiteral("save recall failed: "));
  co_await _deleteGroupRelayBlob(account, message.media());
}

QCoro::Task<void> AppState::_deleteGroupRelayBlob(AccountPtr account, std::optional<MediaInfo> media) {
  if (!media || !account->device()) co_return;
  if (_blobInUse(*account, media->url)) co_return;
  QCoro::Task<void> deleting = fileTransfer->deleteBlob(*account, media->url);
  co_await logTypeOnFailure(std::move(deleting), QStringLiteral("delete blob failed: "));
}

}  // namespace velaro::app
