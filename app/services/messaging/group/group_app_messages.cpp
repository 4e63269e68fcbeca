/*
 * Takes one decrypted group message, checks its inner fields against what MLS established about
 * it, and hands it on by inner kind. Thread content such as messages, reactions, recalls, pins and
 * nudges goes to state_, governance and welcome kinds go to other methods of the messenger, and
 * call signals go to the onCallSignal callback. The shared checks come first, so the branches can
 * rely on the sender, the group and the time range. A refused message ends in _ignore with its
 * reason, while an error from storing it leaves _app as an exception.
 */
#include <QSet>
#include <cstdlib>

#include "services/messaging/group/group_messenger.h"
#include "services/messaging/group/proposal_rules.h"
#include "services/messaging/reactions.h"
#include "services/messaging/send_path.h"
#include "runtime/uuid_v7.h"

// Decrypted application messages of a group queue, by inner kind.
namespace velaro::app::messaging {

namespace {

// 8.64e15 ms is 100 million days; the check in _app allows that distance on either side of the
// epoch.
constexpr std::int64_t maxTimeMs = 8'640'000'000'000'000;

const QSet<QString> chatKinds{"text", "media", "sealed"};
const QSet<QString> targetedKinds{"reaction", "recall", "pin"};
const QSet<QString> callKinds{"gcall_start", "gcall_join", "gcall_leave", "gcall_end", "gcall_decline", "gcall_camera"};

// Copies what the kind may carry: text, location, link and card are taken over for "text" alone,
// so those fields set on a "media" or "sealed" message are dropped here. The sender is passed in
// from the MLS result and not read from the inner message.
models::Message messageOf(const Inbound& inner, const QByteArray& innerBytes, const models::Group& group,
                          const QString& sender, const QString& ownSid) {
  const bool text = inner.op == QStringLiteral("text");
  const bool sealed = inner.op == QStringLiteral("sealed");
  models::Message::Fields fields;
  fields.id = inner.id;
  fields.at = models::timeFromMilliseconds(inner.ts);
  if (text) fields.text = inner.text;
  fields.media = inner.media;
  if (sealed) {
    fields.sealed = inner.sealed;
    fields.pinHint = clipCodePoints(pinHint({.sealed = inner.sealed}), 50);
  }
  fields.from = sender;
  for (const QString& mentioned : inner.mentions) {
    // Measured against the membership at the time of processing; a mentioned SID that is not a
    // member is left out without refusing the message.
    if (group.isMember(mentioned)) fields.mentions.append(mentioned);
  }
  fields.reply = inner.reply_to;
  if (text) {
    fields.location = inner.location;
    fields.link = inner.link;
    fields.card = inner.card;
    // Works on the raw decrypted bytes, not on the parsed fields, so the caller has to pass
    // processed.data unchanged.
    if (inner.link) fields.linkAuth = groupLinkAuth({.inner = innerBytes, .sid = ownSid});
  }
  return models::Message(std::move(fields));
}

}  // namespace

models::OrderedSet<QString> GroupMessenger::_adminsAt(const models::Group& group, std::int64_t epoch) const {
  return adminsAt(group, epoch);
}

// Proposals, votes, dissolving and forwarded welcomes give false because they reach beyond the
// thread, and so does an unknown kind. A new kind in one of the three sets changes this answer as
// well as the dispatch in _app.
bool GroupMessenger::_threadOnly(const QString& kind) {
  return chatKinds.contains(kind) || targetedKinds.contains(kind) || callKinds.contains(kind) ||
         kind == QStringLiteral("nudge");
}

QCoro::Task<bool> GroupMessenger::_app(AccountPtr account, GroupPtr group, GroupProcessed processed,
                                       Inbound inner) {
  // Both references point into parameters held by value in the coroutine frame, so they stay valid
  // across the co_awaits below.
  const QString& sender = processed.sender;
  const QString& kind = inner.op;
  // The sender writes these inner fields itself. Comparing them with the MLS sender and this
  // group's hash keeps a member from speaking for another, or a message from being filed in the
  // wrong group.
  if (inner.from != sender) co_return _ignore(QStringLiteral("inner from is not the MLS sender"));
  if (inner.gid != group->gidHash()) co_return _ignore(QStringLiteral("inner gid mismatch"));
  if (std::llabs(inner.ts) > maxTimeMs) co_return _ignore(QStringLiteral("timestamp out of range"));
  // Ids that become keys of stored messages and marks must be message ids.
  if ((chatKinds.contains(kind) && !isUuidV7Text(inner.id)) ||
      (targetedKinds.contains(kind) && !inner.target_id.isEmpty() && !isUuidV7Text(inner.target_id))) {
    // An empty target passes the test above; recall and pin refuse it in their own branches.
    co_return _ignore(QStringLiteral("id is not a message id"));
  }
  // Runs after the shared checks but before the dispatch, so a message that its own branch refuses
  // can still teach a name.
  if (!inner.sender_name.isEmpty()) state_.learnMemberName(group, sender, inner.sender_name);

  if (chatKinds.contains(kind)) {
    if (kind == QStringLiteral("media") && !inner.media) co_return _ignore(QStringLiteral("media without body"));
    models::Message message = messageOf(inner, processed.data, *group, sender, account->sid());
    co_await state_.receiveGroupMessage(account, group, std::move(message));
  } else if (kind == QStringLiteral("reaction")) {
    if (!isAcceptedReaction(inner.emoji)) co_return _ignore(QStringLiteral("unknown reaction"));
    const models::ReactionMark mark{.on = !inner.remove, .ts = inner.ts, .op = inner.id};
    co_await state_.receiveGroupReaction(group, inner.target_id, inner.emoji, sender, mark);
  } else if (kind == QStringLiteral("recall")) {
    if (inner.target_id.isEmpty()) co_return _ignore(QStringLiteral("recall without target"));
    co_await state_.receiveGroupRecall(account, group, sender, inner.target_id, inner.ts);
  } else if (kind == QStringLiteral("pin")) {
    // The role is looked up for the epoch of the message, not in the present admin list, so a
    // commit processed in between does not decide over an earlier pin.
    if (inner.target_id.isEmpty() || !_adminsAt(*group, processed.epoch).contains(sender)) {
      co_return _ignore(QStringLiteral("pin without target or not by an admin"));
    }
    const models::PinMark mark{.on = inner.pinned, .ts = inner.ts, .op = inner.id, .by = sender};
    co_await state_.receiveGroupPin(group, inner.target_id, mark);
  } else if (kind == QStringLiteral("admin_proposal")) {
    co_return co_await _onProposal(account, group, processed, inner.payload);
  } else if (kind == QStringLiteral("admin_vote")) {
    co_return co_await _onVote(account, group, sender, inner.payload);
  } else if (kind == QStringLiteral("group_dissolve")) {
    bool valid = true;
    try {
      // The approvals decide, not the role of the sender. Whatever the check throws counts as
      // invalid, and _end runs outside this try so that its own failure is not mistaken for bad
      // approvals.
      auto checking = groupCheckDissolve({.state = group->mls, .approvals = inner.payload});
      co_await std::move(checking);
    } catch (const std::exception&) {
      valid = false;
    }
    if (!valid) co_return _ignore(QStringLiteral("dissolve without valid approvals"));
    EndOptions dissolve{.deleteReason = models::GroupDeleteReason::dissolve};
    co_await _end(account, group, models::GroupStatus::dissolved, std::move(dissolve));
  } else if (kind == QStringLiteral("group_welcome_fwd")) {
    co_return co_await _onWelcomeFwd(account, group, sender, inner.payload);
  } else if (kind == QStringLiteral("group_ref")) {
    // Passing Retry turns a failed download into a later attempt instead of a lost welcome. Just
    // one kind is accepted from inside the file, so a reference cannot bring in a dissolve or
    // another reference.
    auto opening = _openBig(inner.payload, Retry{account, group});
    const auto opened = co_await std::move(opening);
    if (!opened || opened->first != QStringLiteral("group_welcome_fwd")) {
      co_return _ignore(QStringLiteral("group_ref without a welcome"));
    }
    co_return co_await _onWelcomeFwd(account, group, sender, opened->second);
  } else if (kind == QStringLiteral("nudge")) {
    const QString nudged = QString::fromUtf8(inner.payload);
    if (!group->isMember(nudged)) co_return _ignore(QStringLiteral("nudge of a non-member"));
    co_await state_.receiveGroupNudge(account, group, sender, nudged, inner.id);
  } else if (callKinds.contains(kind)) {
    // Our own signals, and signals while no handler is set, fall through to the true below: they
    // count as handled, not as ignored.
    if (sender != account->sid() && onCallSignal) {
      onCallSignal({.account = account, .group = group, .sender = sender, .kind = kind, .payload = inner.payload,
                    .tsMs = inner.ts});
    }
  } else {
    co_return _ignore(QStringLiteral("group message kind ") + kind);
  }
  co_return true;
}

}  // namespace velaro::app::messaging
