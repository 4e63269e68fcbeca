/*
 * Turns a user's pin, reaction, nudge or recall into a group command. The commands share one path:
 * a method makes its local checks, describes the action in an UnsentCommand, and hands that to
 * sendGroupCommand, with an encoder where the inner message is built here. The encoder runs once
 * an id and a timestamp exist, so it captures plain copies of the ids and flags it needs. No
 * method edits the thread directly. Deleting a relay blob stands apart and goes straight to file
 * transfer.
 */
#include "bindings/messaging.h"
#include "l10n/localisation.h"
#include "runtime/detached.h"
#include "services/messaging/group/group_messenger.h"
#include "state/app_state.h"
#include "state/conversations/message_lookup.h"
#include "state/groups/group_state.h"

// The user's commands on the messages of a group: each is kept and goes to
// the group first (unsent_kinds.cpp), and is applied locally with the id of
// the message that carried it.
namespace velaro::app {

QCoro::Task<void> GroupState::pinGroupMessage(AccountPtr account, GroupPtr group, models::Message message,
                                              bool pinned) {
  // Checked for setting a pin only, so an existing pin can be taken off even when the message no
  // longer qualifies.
  if (pinned && !message.canPin()) co_return;
  const QString own = account->sid();
  // A refusal for lack of rights is shown through lastError_, whereas the check above ends
  // silently.
  if (!group->isAdmin(own)) {
    state_.lastError_ = t(QStringLiteral("只有管理员可以置顶"));
    notifyListeners();
    co_return;
  }
  const QString target = message.id();
  messaging::GroupInnerBuilder encode = [own, target, pinned](const QString& id, std::int64_t ts) {
    return encodePin(
        {.header = {.id = id, .from = own, .fk_hash = {}, .ts = ts}, .target_id = target, .pinned = pinned});
  };
  UnsentCommand pin{.target = target, .on = pinned};
  QCoro::Task<void> sending =
      state_.sendGroupCommand(account, group, UnsentKind::pin, std::move(pin), std::move(encode));
  co_await std::move(sending);
}

QCoro::Task<void> GroupState::pinGroupMessage(AccountPtr account, GroupPtr group, QString messageId,
                                              bool pin) {
  const models::Message* target = findMessage(*group, messageId);
  if (!target) co_return;
  // Copied out before anything is awaited: the pointer leads to a message held by the group, whose
  // list can change while the send is suspended.
  const models::Message message = *target;
  co_await pinGroupMessage(std::move(account), std::move(group), message, pin);
}

QCoro::Task<void> GroupState::reactToGroupMessage(AccountPtr account, GroupPtr group, models::Message message,
                                                  QString reaction, bool on) {
  const QString own = account->sid();
  const QString target = message.id();
  messaging::GroupInnerBuilder encode = [own, target, reaction, on](const QString& id, std::int64_t ts) {
    // The wire form has a remove flag where the caller has an on flag, so on = false is sent as
    // remove = true.
    return encodeReaction({.header = {.id = id, .from = own, .fk_hash = {}, .ts = ts},
                           .target_id = target,
                           .emoji = reaction,
                           .remove = !on});
  };
  // Holds the same target, emoji and direction as the encoder, so the kept command and the encoded
  // one agree.
  UnsentCommand react{.target = target, .text = reaction, .on = on};
  QCoro::Task<void> sending =
      state_.sendGroupCommand(account, group, UnsentKind::reaction, std::move(react), std::move(encode));
  co_await std::move(sending);
}

QCoro::Task<void> GroupState::nudgeGroupMember(AccountPtr account, GroupPtr group, QString sid) {
  if (group->dropped || group->status != models::GroupStatus::active) co_return;
  // The throttle key joins own SID, group and nudged SID, so nudging the same person in another
  // group or from another account is counted separately.
  if (state_.nudgeThrottled(account->sid() + QLatin1Char(' ') + group->gid + QLatin1Char(' ') + sid))
    co_return;
  // The engine builds a nudge itself.
  UnsentCommand nudge{.target = sid};
  QCoro::Task<void> sending =
      state_.sendGroupCommand(account, group, UnsentKind::nudge, std::move(nudge), nullptr);
  co_await std::move(sending);
}

QCoro::Task<void> GroupState::recallGroupMessage(AccountPtr account, GroupPtr group,
                                                 models::Message message) {
  // The recall time limit is measured against the present moment, and a message that no longer
  // qualifies is left alone without an error.
  if (!message.canRecall(state_.timeNow())) co_return;
  const QString own = account->sid();
  const QString target = message.id();
  messaging::GroupInnerBuilder encode = [own, target](const QString& id, std::int64_t ts) {
    return encodeRecall({.header = {.id = id, .from = own, .fk_hash = {}, .ts = ts}, .target_id = target});
  };
  UnsentCommand recall{.target = target};
  QCoro::Task<void> sending =
      state_.sendGroupCommand(account, group, UnsentKind::recall, std::move(recall), std::move(encode));
  co_await std::move(sending);
}

QCoro::Task<void> GroupState::deleteGroupRelayBlob(AccountPtr account, std::optional<MediaInfo> media) {
  if (!media || !account->device()) co_return;
  // A blob whose URL is still in use for this account stays on the relay.
  if (state_.blobInUse(*account, media->url)) co_return;
  QCoro::Task<void> deleting = state_.fileTransfer().deleteBlob(*account, media->url);
  co_await logTypeOnFailure(std::move(deleting), QStringLiteral("delete blob failed: "));
}

}  // namespace velaro::app
