#pragma once

#include "models/groups.h"
#include "models/json_codec.h"

// A group is persisted in two places: its thread side is an entry of the
// sub-account object, its MLS side a group row whose meta JSON sits beside
// the MLS state. Drafts and received invitations are lists of the
// sub-account object.
namespace velaro::app::models {

// Only groups that have a log key are written.
Json groupToJson(const Group& group);
// A group with an empty MLS state; the state and the meta come from its row.
Group groupFromJson(const Json& json);

// What the meta stores beside the group's own fields; the caller applies it.
struct GroupMeta {
  std::int64_t seq = 0;
  GroupStatus status = GroupStatus::active;
  OrderedSet<QString> prevAdmins;
};

Json groupMetaToJson(const Group& group, const GroupMeta& meta);
// With the group's own sequence number, status and previous admins.
Json groupMetaToJson(const Group& group);
// Fills the group's proposals, history and the other meta fields. History
// records that ended more than 60 days before `now` (Unix seconds) are
// dropped, as are records of an unknown type or end.
GroupMeta groupMetaFromJson(const Json& json, Group& group, std::int64_t now);

Json groupInviteToJson(const GroupInvite& invite);
GroupInvite groupInviteFromJson(const Json& json);

Json groupDraftToJson(const GroupDraft& draft);
GroupDraft groupDraftFromJson(const Json& json);

template <>
struct Codec<Group> : FunctionCodec<Group, groupToJson, groupFromJson> {};
template <>
struct Codec<GroupInvite> : FunctionCodec<GroupInvite, groupInviteToJson, groupInviteFromJson> {};
template <>
struct Codec<GroupDraft> : FunctionCodec<GroupDraft, groupDraftToJson, groupDraftFromJson> {};

}  // namespace velaro::app::models
