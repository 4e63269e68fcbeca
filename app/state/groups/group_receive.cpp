/*
 * Files what the group engine delivers into the thread and updates unread count, order, sound and
 * names to match. Marks can arrive before the message they concern, so receiveGroupMessage first
 * consults recalledEarly and, after saving, pinsEarly. Recalls are checked here against author and
 * time, while reactions and pins go to handlers that work on any thread. Nudges become system
 * notes through addGroupNote, with the names that memberName resolves.
 */
#include "l10n/localisation.h"
#include "runtime/detached.h"
#include "runtime/errors.h"
#include "runtime/uuid_v7.h"
#include "state/app_state.h"
#include "state/conversations/early_marks.h"
#include "state/conversations/failure_scopes.h"
#include "state/conversations/mark_times.h"
#include "state/conversations/message_lookup.h"
#include "state/groups/group_state.h"

// What the group engine hands over once it has checked sender, group and
// time: messages, marks, nudges, recalls and the names members send, filed in
// the group thread. A change that could not be saved throws PersistException,
// so that the queue item is taken again.
namespace velaro::app {

QCoro::Task<void> GroupState::receiveGroupMessage(AccountPtr account, GroupPtr group,
                                                  models::Message message) {
  // An early recall counts only when it came from the message's own author. Then the message is
  // dropped unseen and the mark is used up; a recall by someone else does not stop the message.
  if (const auto* early = group->recalledEarly.find(message.id()); early && early->first == message.from()) {
    group->recalledEarly.remove(message.id());
    markDirty();
    co_return;
  }
  // A message delivered twice is recognised by its id and ends here, so it neither appears again
  // nor raises the unread count.
  if (findMessage(*group, message.id())) co_return;
  // Appended before it is saved, so a failed save must take it out again. If it stayed, the
  // retried queue item would meet its own id in the check above and be skipped without ever being
  // saved.
  group->append(message);
  std::exception_ptr failure;
  try {
    co_await state_.persist(account, group, message);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // The one appended; the list may have changed while the line was written.
    group->takeBack(message.id());
    throw PersistException(failure);
  }
  if (const models::PinMark* early = group->pinsEarly.find(message.id())) {
    // Copied first, because the pointer leads into the entry that the next line removes. The mark
    // is used up even if the message turns out not to be pinnable.
    const models::PinMark mark = *early;
    group->pinsEarly.remove(message.id());
    if (message.canPin()) group->applyPin(message.id(), mark);
  }
  // A blocked sender's message is filed, but it does not count as unread, move the group up or
  // make a sound.
  if (account->isBlocked(message.from())) {
    notifyListeners();
    co_return;
  }
  group->unread += 1;
  state_.bringToTop(*account, group);
  notifyListeners();
  state_.ding(*account, IncomingKind::group);
}

QCoro::Task<void> GroupState::receiveGroupNudge(AccountPtr account, GroupPtr group, QString sender,
                                                QString nudged, QString messageId) {
  if (account->isBlocked(sender)) co_return;
  const bool me = nudged == account->sid();
  const QString by = memberName(account, group, sender);
  QString text;
  if (me) {
    text = t(QStringLiteral("{p0}拍了拍我"), {{"p0", by}});
  } else {
    text = t(QStringLiteral("{p0}拍了拍{p1}"), {{"p0", by}, {"p1", memberName(account, group, nudged)}});
  }
  // The note id is derived from the nudge's message id, so a second delivery finds the first note
  // and adds no second line.
  QCoro::Task<void> noting =
      addGroupNote(account, group, text, QStringLiteral("nudge-") + messageId, {sender, nudged});
  co_await std::move(noting);
  if (!me) co_return;
  const models::MasterAccount& identity = account->master();
  // Sound needs messageSound, and for an account that is not the current one otherAccountSound as
  // well. With messageSound on, otherAccountSound off and another account current, the sound
  // argument is false; vibration follows its own switch.
  state_.sound().nudged(identity.messageSound && (state_.current() == account || identity.otherAccountSound),
                      identity.messageVibrate);
}

QCoro::Task<void> GroupState::receiveGroupRecall(AccountPtr account, GroupPtr group, QString sender,
                                                 QString targetId, std::int64_t tsMs) {
  // Captures nothing and takes everything as parameters, since a coroutine copies its parameters
  // into its frame while captures would stay in the closure object.
  const auto applying = [](AppState* state, AccountPtr owner, GroupPtr thread, QString from, QString target,
                           std::int64_t recallMs) -> QCoro::Task<void> {
    const models::Message* found = findMessage(*thread, target);
    if (!found) {
      // The target is not here yet, so the recall is kept under its id with its sender and an
      // expiry: at now = 1000 it expires at 1000 + earlyKeepSeconds. The flush is awaited so that
      // the mark is written before the recall counts as handled.
      const std::int64_t now = state->clock_.nowSeconds();
      keepEarlyRecall(thread->recalledEarly, target,
                      std::pair<QString, std::int64_t>(from, now + earlyKeepSeconds), now);
      co_await state->flush();
      co_return;
    }
    const models::Message message = *found;
    // A recall from someone other than the author, of a message already recalled, or outside the
    // time window is ignored. It returns normally, so the queue item is not taken again.
    if (message.from() != from || message.recalled() ||
        !inRecallWindow(message, recallMs, state->clock_.nowMs())) {
      co_return;
    }
    co_await state->applyRecall(owner, thread, message);
  };
  QCoro::Task<void> recalling = applying(&state_, account, group, sender, targetId, tsMs);
  co_await persisting(std::move(recalling));
}

QCoro::Task<void> GroupState::receiveGroupReaction(GroupPtr group, QString targetId, QString value,
                                                   QString sender, models::ReactionMark mark) {
  const ThreadPtr thread = group;
  co_await state_.applyReceivedReaction(thread, targetId, value, sender, mark);
}

QCoro::Task<void> GroupState::receiveGroupPin(GroupPtr group, QString targetId, models::PinMark mark) {
  const ThreadPtr thread = group;
  co_await state_.applyReceivedPin(thread, targetId, mark);
}

void GroupState::learnMemberName(GroupPtr group, QString sid, QString name) {
  name = name.trimmed();
  if (name.isEmpty()) return;
  // An unchanged name causes no notification, so learning the same name repeatedly stays cheap.
  if (const QString* known = group->names.find(sid); known && *known == name) return;
  group->names.insertOrAssign(sid, name);
  notifyListeners();
}

QString GroupState::memberName(AccountPtr account, GroupPtr group, QString sid) const {
  const bool own = sid == account->sid();
  FriendPtr contact;
  for (const FriendPtr& held : account->friends) {
    if (held->sid == sid) {
      contact = held;
      break;
    }
  }
  const QString* remark = group->remarks.find(sid);
  const QString* learnt = group->names.find(sid);
  // In order of preference: the remark set in this group, the contact's note, the nickname, then a
  // username. The learnt name stands in only where there is no contact username. For a member who
  // is no contact, has no remark and was learnt as "Lin", the first three are empty and "Lin" is
  // shown.
  const QList<QString> candidates{
      remark ? *remark : QString(),
      contact ? contact->note : QString(),
      own ? account->nickname : (contact ? contact->nickname : QString()),
      own ? account->username()
          : (contact && !contact->username.isEmpty() ? contact->username : (learnt ? *learnt : QString())),
  };
  for (const QString& candidate : candidates) {
    if (!candidate.isEmpty()) return candidate;
  }
  return t(QStringLiteral("未知用户"));
}

void GroupState::setMemberRemark(models::Group& group, const QString& sid, const QString& remark) {
  const QString trimmed = remark.trimmed();
  // A blank remark removes the entry, which lets memberName fall back to its next candidate.
  if (trimmed.isEmpty()) {
    group.remarks.remove(sid);
  } else {
    group.remarks.insertOrAssign(sid, trimmed);
  }
  notifyListeners();
}

QCoro::Task<void> GroupState::addGroupNote(AccountPtr account, GroupPtr group, QString text, QString id,
                                           QList<QString> mentions) {
  // Only a caller's own id can reveal a repeat; a note without one gets a fresh id and is added
  // every time.
  if (!id.isEmpty() && findMessage(*group, id)) co_return;
  models::Message note(models::Message::Fields{
      .id = id.isEmpty() ? app::uuidV7(state_.clock_.nowMs()) : id,
      .at = state_.timeNow(),
      .text = text,
      .system = true,
      .mentions = std::move(mentions),
  });
  group->append(note);
  notifyListeners();
  // The note is visible at once and its saving runs on its own, so the caller does not wait for
  // the disk.
  startDetached(state_.persistQuietly(account, group, std::move(note)), QStringLiteral("save group note"));
}

void GroupState::alertProposal(GroupPtr group, const models::GroupProposal& proposal) {
  // Announced only when the group belongs to the account now in use. The notifier holds one value,
  // so a newer proposal replaces the one before.
  if (!state_.current() || !state_.current()->groups.contains(group)) return;
  proposalToast_.setValue(
      ProposalAnnouncement{.account = state_.current(), .group = group, .proposal = proposal});
}

}  // namespace velaro::app
