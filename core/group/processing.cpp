/*
 * Turns a received message into a GroupProcessed whose kind tells the caller what came of it.
 * process_decoded sets aside stale handshakes and the member's own messages, finds the sender's
 * SID, and then delivers application data, queues a request to leave or merges a checked commit.
 * The group object is changed in place along the way, so the entry points that take state bytes
 * decide which state to give back. group_process does so for one message, and group_process_run
 * for a leading run of application messages with a single save.
 */
#include "group/processing.h"

#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "group/extension_list.h"
#include "group/group_state.h"
#include "group/incoming_commit.h"
#include "group/member_credentials.h"
#include "group/messages.h"
#include "group/mls_failures.h"
#include "group/payload_pb.h"

namespace velaro::group {

namespace {

constexpr std::string_view kApp = "app";
constexpr std::string_view kOwn = "own";
constexpr std::string_view kStale = "stale";
constexpr std::string_view kProposal = "proposal";
constexpr std::string_view kCommit = "commit";
// For a message that was read but breaks a rule; it comes back as an ordinary outcome, where other
// failures are thrown.
constexpr std::string_view kInvalid = "invalid";

GroupProcessed outcome(std::string_view kind, std::string sender = {}) {
  GroupProcessed out;
  out.kind = kind;
  out.sender = std::move(sender);
  return out;
}

// A proposal or commit of an epoch before the group's, read from the
// message's unencrypted part.
bool is_stale_handshake(const mls::MlsMessage& message, std::uint64_t epoch) {
  if (const auto* plain = message.as<mls::PublicMessage>())
    return plain->content.content_type() != mls::ContentType::Application && plain->content.epoch < epoch;
  // The caller has already made sure that the message is one of the two types, so this pointer is
  // not null.
  const auto& sealed = *message.as<mls::PrivateMessage>();
  // With the group at epoch 7, a commit of epoch 6 is stale, but an application message of epoch 6
  // goes on to the layer, which may still hold the secrets for it.
  return sealed.content_type != mls::ContentType::Application && sealed.epoch < epoch;
}

// The layer's result, or nothing for a message that this member sent.
std::optional<mls::ProcessedMessage> process_unless_own(mls::Group& group, const mls::MlsMessage& message) {
  try {
    return group.process(message);
  } catch (const mls::MlsError& error) {
    if (error.kind() == mls::MlsError::Kind::OwnMessage) return std::nullopt;
    throw Error(std::string("处理群消息失败：") + error.what());
  }
}

std::string sender_sid(const mls::Group& group, const mls::ProcessedMessage& processed) {
  // A leaf may have changed hands between epochs, so for another epoch the SID comes from the
  // credential delivered with the message and not from the current tree.
  if (processed.epoch != group.epoch()) return verify_credential(processed.credential).sid;
  if (group.member(processed.sender.index) == nullptr) throw Error("发送者不在群里");
  return member_sid(group.tree(), processed.sender.index);
}

GroupProcessed process_commit(mls::Group& group, std::string sender, ByteView authenticated_data,
                              mls::StagedCommit staged) {
  AcceptedCommit accepted;
  try {
    // Checked before the merge, so a refused commit leaves the group in its epoch.
    accepted = check_incoming_commit(group, sender, authenticated_data, staged);
  } catch (const Error&) {
    return outcome(kInvalid);
  }
  // Read now, because `staged` is moved away by the merge.
  const bool self_removed = staged.removes_self();
  mls_step("合并 Commit 失败：", [&] { group.merge(std::move(staged)); });
  if (!self_removed) {
    try {
      // Roles and tree can be compared only once the commit is in place. On a mismatch `group` has
      // already moved to the new epoch, so whoever holds it must drop it, as group_process does by
      // returning the input state.
      check_roles_match_members(members_by_sid(group.tree()), decode_roles(group.extensions()));
    } catch (const Error&) {
      return outcome(kInvalid);
    }
  }
  GroupProcessed out = outcome(kCommit, std::move(sender));
  out.commit_kind = commit_kind_text(accepted.kind);
  if (accepted.proposal) out.proposal = encode_admin_proposal_pb(*accepted.proposal);
  out.leaver = std::move(accepted.leaver);
  out.self_removed = self_removed;
  return out;
}

// process_message_core once the message is decoded.
GroupProcessed process_decoded(mls::Group& group, const mls::MlsMessage& message) {
  // Other MLS messages, such as a Welcome, decode without error but do not belong here.
  if (message.as<mls::PublicMessage>() == nullptr && message.as<mls::PrivateMessage>() == nullptr)
    throw Error("不是群消息");
  // Tested before the layer sees the message, so a late handshake ends as an outcome and not as a
  // processing error.
  if (is_stale_handshake(message, group.epoch())) return outcome(kStale);

  std::optional<mls::ProcessedMessage> processed = process_unless_own(group, message);
  if (!processed) return outcome(kOwn);
  if (processed->sender.type != mls::SenderType::Member) return outcome(kInvalid);
  std::string sender = sender_sid(group, *processed);

  if (auto* application = std::get_if<mls::ApplicationData>(&processed->content)) {
    GroupProcessed out = outcome(kApp, std::move(sender));
    out.data = std::move(application->data);
    // The epoch of the message, which may be earlier than the group's.
    out.epoch = static_cast<std::int64_t>(processed->epoch);
    return out;
  }
  if (auto* proposal = std::get_if<mls::QueuedProposal>(&processed->content)) {
    const auto* remove = proposal->proposal.as<mls::Remove>();
    // The one proposal accepted on its own is a member's removal of itself: from leaf 3, a Remove
    // of 3 is stored and a Remove of 5 is invalid.
    if (remove == nullptr || remove->removed != proposal->sender.index) return outcome(kInvalid);
    group.store_proposal(std::move(*proposal));
    return outcome(kProposal, std::move(sender));
  }
  return process_commit(group, std::move(sender), processed->authenticated_data,
                        std::get<mls::StagedCommit>(std::move(processed->content)));
}

// An encrypted application message, or nothing for anything else.
std::optional<mls::MlsMessage> application_message(ByteView bytes) {
  std::optional<mls::MlsMessage> message;
  try {
    message = decode_mls<mls::MlsMessage>(bytes, "群消息格式错误");
  } catch (const Error&) {
    return std::nullopt;
  }
  const auto* sealed = message->as<mls::PrivateMessage>();
  if (sealed == nullptr || sealed->content_type != mls::ContentType::Application) return std::nullopt;
  return message;
}

// The outcome of an application message, or nothing when a run stops at it.
std::optional<GroupProcessed> app_outcome(mls::Group& group, const mls::MlsMessage& message) {
  try {
    GroupProcessed out = process_decoded(group, message);
    // Any other kind, such as the member's own message, ends the run as well.
    if (out.kind == kApp) return out;
  } catch (const std::exception&) {
    // The message goes to group_process on its own, which reports the failure.
  }
  return std::nullopt;
}

}  // namespace

GroupProcessed process_message_core(mls::Group& group, ByteView bytes) {
  return process_decoded(group, decode_mls<mls::MlsMessage>(bytes, "群消息格式错误"));
}

GroupProcessed group_process(ByteView state, ByteView message) {
  mls::Group group = load_group(state);
  GroupProcessed out = process_message_core(group, message);
  if (out.kind == kApp || out.kind == kProposal || out.kind == kCommit) {
    out.info = build_group_info(group);
    out.state = save_group(group);
  } else {
    // The attempt may have changed `group`, even merged a commit that then proved invalid, so the
    // info is read from a fresh load and matches the bytes returned.
    out.info = build_group_info(load_group(state));
    out.state = to_bytes(state);
  }
  return out;
}

GroupRun group_process_run(ByteView state, std::span<const Bytes> messages) {
  mls::Group group = load_group(state);
  std::vector<mls::MlsMessage> taken;
  GroupRun out;
  bool stopped_inside = false;  // a failed attempt may have moved the group's secrets
  for (const Bytes& bytes : messages) {
    std::optional<mls::MlsMessage> message = application_message(bytes);
    // Nothing has touched the group for this message yet, so no replay is needed.
    if (!message) break;
    std::optional<GroupProcessed> processed = app_outcome(group, *message);
    if (!processed) {
      stopped_inside = true;
      break;
    }
    out.processed.push_back(std::move(*processed));
    // Kept in decoded form for a possible replay.
    taken.push_back(std::move(*message));
  }
  // Not even the first message was taken; the caller gets its own state back and an empty list.
  if (taken.empty()) {
    out.state = to_bytes(state);
    return out;
  }
  if (stopped_inside) {
    // The same messages again from the input: processing them is deterministic.
    group = load_group(state);
    // If A and B succeeded and C failed, the group is loaded again and A and B are replayed in
    // order, which gives the state as if C had not been tried. The results are ignored, as
    // out.processed already holds them.
    for (const mls::MlsMessage& message : taken) process_decoded(group, message);
  }
  out.state = save_group(group);
  return out;
}

}  // namespace velaro::group
