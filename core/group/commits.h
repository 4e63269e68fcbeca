#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/bytes.h"
#include "group/key_packages.h"
#include "mls/group.h"
#include "mls/signer.h"
#include "wire/group_records.h"

// Every change of a group is a commit of this member that stays pending in
// the returned state until the caller merges it (the relay accepted it) or
// clears it (the relay refused it). `now` (Unix seconds) is what added key
// packages' lifetimes are checked against.
namespace velaro::group {

struct CommitRequest {
  std::vector<CheckedKeyPackage> adds;  // in this order
  std::vector<mls::LeafIndex> removes;
  std::optional<mls::ExtensionList> extensions;
  // The member at this leaf asked to leave: its own Remove proposal goes in.
  std::optional<mls::LeafIndex> leaving;
  bool self_update = false;
  Bytes authenticated_data;
};

struct CommitMessages {
  Bytes commit;
  Bytes welcome;  // empty when nobody is added
};

// "还有未合并的 Commit", "生成 Commit 失败：…", "MLS 编码失败". Besides the
// request, the commit carries this member's own pending proposals other than
// a removal of itself.
CommitMessages commit_and_stage(mls::Group& group, const mls::Signer& signer, const CommitRequest& request,
                                std::uint64_t now);

// The relay token of the current epoch; empty once the member was removed or
// when the layer cannot export it.
Bytes current_relay_token(const mls::Group& group);

// The state and relay tokens after a call; with `commit`, its messages and the
// pending epoch's token ("没有待合并的 Commit", "导出群令牌失败").
GroupOut make_group_out(const mls::Group& group, const CommitMessages* commit);

// Commits the first stored departure of another member: "没有待提交的退群提案",
// "退群的人不在群里", the credential and roles texts, then those of
// commit_and_stage.
CommitMessages commit_leave_core(mls::Group& group, const mls::Signer& signer, std::uint64_t now);

GroupOut group_self_update(ByteView state, ByteView dk_seed, std::uint64_t now);
GroupOut group_commit_leave(ByteView state, ByteView dk_seed, std::uint64_t now);
// Nothing pending: the state as it is. "合并 Commit 失败：…" once this member
// was removed.
Bytes group_merge_pending(ByteView state);
Bytes group_clear_pending(ByteView state);

}  // namespace velaro::group
