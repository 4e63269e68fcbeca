#pragma once

#include <optional>
#include <vector>

#include "group/extension_payloads.h"
#include "mls/extensions.h"

// The group context's extension list as the system writes it: required
// capabilities, roles, metadata and, in a single-owner group, the marker.
namespace velaro::group {

// The roles and metadata of a group context, with the texts of decode_roles
// and decode_meta.
std::vector<pb::Member> decode_roles(const mls::ExtensionList& extensions);
pb::Meta decode_meta(const mls::ExtensionList& extensions);
bool is_single(const mls::ExtensionList& extensions);

// The list for these members (in the order given; callers pass them sorted)
// and metadata; "群上下文扩展无效：" when the layer refuses it.
mls::ExtensionList encode_group_extensions(const std::vector<pb::Member>& members, const pb::Meta& meta,
                                           bool single);

// The list after a change of roles and metadata, or nothing when both stay as
// they are. The single-owner mark is kept as the group has it.
std::optional<mls::ExtensionList> next_roles_and_meta(const mls::ExtensionList& current,
                                                      std::vector<pb::Member> members, const pb::Meta& meta);

}  // namespace velaro::group
