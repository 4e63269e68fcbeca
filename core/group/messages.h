#pragma once

#include "base/bytes.h"
#include "mls/group.h"
#include "mls/signer.h"
#include "wire/group_records.h"

// What a member sends without committing (application messages, its own
// departure request) and what the caller reads of a group.
namespace velaro::group {

// "加密群消息失败：…" (also while a proposal is pending), "MLS 编码失败".
Bytes encrypt_app_message(mls::Group& group, const mls::Signer& signer, ByteView payload);

// The member's request to leave, kept among the pending proposals:
// "退群失败：…", "MLS 编码失败".
Bytes propose_self_remove(mls::Group& group, const mls::Signer& signer);

// The metadata texts, then the roles texts, then "epoch 超出范围".
GroupInfo build_group_info(const mls::Group& group);

GroupSent group_encrypt(ByteView state, ByteView dk_seed, ByteView payload);
GroupSent group_leave(ByteView state, ByteView dk_seed);
GroupInfo group_info(ByteView state);

}  // namespace velaro::group
