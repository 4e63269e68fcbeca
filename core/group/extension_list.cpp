/*
 * Translates between a group context's extension list and the roles, metadata and single-owner
 * flag it carries. Reading looks up an extension by type and passes its payload to the payload
 * decoders; writing rebuilds the whole list from scratch in a fixed order. Other code compares
 * such lists for equality, so a change of order or encoding here makes existing groups fail those
 * checks.
 */
#include "group/extension_list.h"

#include "group/identity.h"
#include "group/mls_failures.h"

namespace velaro::group {

namespace {

// Keeps an absent extension (nothing) apart from one with an empty payload (an empty view). The
// view points into `extensions` and must not outlive it.
std::optional<ByteView> payload_of(const mls::ExtensionList& extensions, std::uint16_t type) {
  const mls::Extension* extension = extensions.find(type);
  if (extension == nullptr) return std::nullopt;
  return ByteView(extension->data);
}

}  // namespace

std::vector<pb::Member> decode_roles(const mls::ExtensionList& extensions) {
  return decode_roles(payload_of(extensions, kRolesExtension));
}

pb::Meta decode_meta(const mls::ExtensionList& extensions) {
  return decode_meta(payload_of(extensions, kMetaExtension));
}

bool is_single(const mls::ExtensionList& extensions) {
  // Presence alone decides; the payload is not looked at.
  return extensions.find(kSingleOwnerExtension) != nullptr;
}

mls::ExtensionList encode_group_extensions(const std::vector<pb::Member>& members, const pb::Meta& meta,
                                           bool single) {
  // The empty middle list means that no proposal types are required.
  const mls::RequiredCapabilities required{required_extension_types(single), {}, {kBasicCredential}};
  mls::ExtensionList list;
  list.items.push_back({mls::extension_type::kRequiredCapabilities, encode_mls(required)});
  list.items.push_back({kRolesExtension, encode_roles(members)});
  list.items.push_back({kMetaExtension, encode_meta(meta)});
  if (single) list.items.push_back({kSingleOwnerExtension, {}});
  mls_step("群上下文扩展无效：", [&] { mls::validate_group_context_extensions(list); });
  return list;
}

std::optional<mls::ExtensionList> next_roles_and_meta(const mls::ExtensionList& current,
                                                      std::vector<pb::Member> members, const pb::Meta& meta) {
  // Sorted first because decode_roles returns sorted members; otherwise the same members in
  // another order would count as a change.
  sort_members(members);
  if (members == decode_roles(current) && meta == decode_meta(current)) return std::nullopt;
  return encode_group_extensions(members, meta, is_single(current));
}

}  // namespace velaro::group
