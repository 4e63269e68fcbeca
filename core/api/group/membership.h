#pragma once

#include "base/bytes.h"
#include "wire/api/group.h"
#include "wire/group_records.h"

// Creating and joining groups, and the commits that change them with the
// pending commit they leave behind.
namespace velaro::api {

using GroupCreateArgs = wire::api::GroupCreateArgs<CoreVocabulary>;
using GroupJoinArgs = wire::api::GroupJoinArgs<CoreVocabulary>;
using GroupSelfUpdateArgs = wire::api::GroupSelfUpdateArgs<CoreVocabulary>;
using GroupCommitLeaveArgs = wire::api::GroupCommitLeaveArgs<CoreVocabulary>;

GroupOut group_create(GroupCreateArgs args);
GroupOut group_join(GroupJoinArgs args);
GroupOut group_self_update(GroupSelfUpdateArgs args);
GroupOut group_commit_leave(GroupCommitLeaveArgs args);
Bytes group_merge_pending(Bytes state);
Bytes group_clear_pending(Bytes state);

}  // namespace velaro::api
