/*
 * Encrypts application messages, makes a member's request to leave and collects what a caller may
 * read of a group. The group_ functions work from saved state bytes, while the others act on a
 * group that is already loaded and leave saving to whoever holds it. A state returned by a send
 * has to replace the one passed in: encrypting uses up a message key, and going back to the old
 * state would use it twice.
 */
#include "group/messages.h"

#include <limits>

#include "base/error.h"
#include "crypto/hash.h"
#include "group/commits.h"
#include "group/extension_list.h"
#include "group/group_state.h"
#include "group/member_credentials.h"
#include "group/mls_failures.h"

namespace velaro::group {

namespace {

// If `make_message` throws, no state is returned, so the caller's old one stays current.
template <class Send>
GroupSent send(ByteView state, ByteView dk_seed, Send&& make_message) {
  mls::Group group = load_group(state);
  const mls::Signer signer = make_signer(dk_seed);
  Bytes message = make_message(group, signer);
  // Saved after the message is made, so that the state includes what making it changed.
  return {save_group(group), std::move(message)};
}

}  // namespace

Bytes encrypt_app_message(mls::Group& group, const mls::Signer& signer, ByteView payload) {
  return encode_mls(mls_step("加密群消息失败：", [&] { return group.encrypt(signer, payload); }));
}

Bytes propose_self_remove(mls::Group& group, const mls::Signer& signer) {
  // In MLS a member cannot commit its own removal, so this only proposes it; another member's
  // commit has to carry it out.
  return encode_mls(mls_step("退群失败：", [&] { return group.propose_remove(signer, group.own_leaf()); }));
}

GroupInfo build_group_info(const mls::Group& group) {
  const mls::ExtensionList& extensions = group.extensions();
  pb::Meta meta = decode_meta(extensions);
  const std::vector<pb::Member> members = decode_roles(extensions);
  // The layer counts epochs unsigned and GroupInfo signed: 9223372036854775807 still fits, and one
  // more would turn negative in the cast below.
  if (group.epoch() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
    throw Error("epoch 超出范围");

  GroupInfo info;
  info.gid_raw = group.group_id();
  info.gid_hash = crypto::sha256(group.group_id());
  info.epoch = static_cast<std::int64_t>(group.epoch());
  info.active = group.active();
  info.members.reserve(members.size());
  for (const pb::Member& member : members)
    info.members.push_back({member.sid, member.join_order, member.admin});
  info.name = std::move(meta.name);
  info.announcement = std::move(meta.announce);
  info.relay_auth = current_relay_token(group);
  info.pending_commit = group.pending_commit() != nullptr;
  info.executed = std::move(meta.executed);
  info.single = is_single(extensions);
  return info;
}

GroupSent group_encrypt(ByteView state, ByteView dk_seed, ByteView payload) {
  return send(state, dk_seed, [&](mls::Group& group, const mls::Signer& signer) {
    return encrypt_app_message(group, signer, payload);
  });
}

GroupSent group_leave(ByteView state, ByteView dk_seed) { return send(state, dk_seed, propose_self_remove); }

GroupInfo group_info(ByteView state) { return build_group_info(load_group(state)); }

}  // namespace velaro::group
