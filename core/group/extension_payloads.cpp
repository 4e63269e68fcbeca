/*
 * Encodes and decodes the payloads of the group's own extensions and says which extension types a
 * group requires. Both decoders go through decode_extension, which tells a missing extension from
 * a malformed one. Member order matters throughout: encoding keeps the order it is given, while
 * decoding sorts.
 */
#include "group/extension_payloads.h"

#include <algorithm>
#include <cstdio>

#include "base/error.h"

namespace velaro::group {

namespace {

// "0xff01": the type as the error texts write it.
std::string type_text(std::uint16_t type) {
  // "0x", four hex digits and the terminator take 7 bytes, and a 16-bit value never needs more
  // than four digits.
  char text[8];
  std::snprintf(text, sizeof text, "0x%04x", static_cast<unsigned>(type));
  return text;
}

template <class R>
R decode_extension(std::optional<ByteView> payload, std::uint16_t type) {
  if (!payload) throw Error("群上下文缺少扩展 " + type_text(type));
  auto decoded = protobuf::decode<R>(*payload);
  if (!decoded) throw Error("群上下文扩展 " + type_text(type) + " 格式错误");
  return std::move(*decoded);
}

bool lists(std::span<const std::uint16_t> types, std::uint16_t type) {
  return std::find(types.begin(), types.end(), type) != types.end();
}

}  // namespace

void sort_members(std::vector<pb::Member>& members) {
  std::sort(members.begin(), members.end(), [](const pb::Member& a, const pb::Member& b) {
    // The SID breaks ties, so the result does not depend on the input order: (2, "a"), (1, "b"),
    // (1, "a") becomes (1, "a"), (1, "b"), (2, "a").
    return a.join_order != b.join_order ? a.join_order < b.join_order : a.sid < b.sid;
  });
}

Bytes encode_roles(const std::vector<pb::Member>& members) { return protobuf::encode(pb::Roles{members}); }

Bytes encode_meta(const pb::Meta& meta) { return protobuf::encode(meta); }

std::vector<pb::Member> decode_roles(std::optional<ByteView> payload) {
  std::vector<pb::Member> members = decode_extension<pb::Roles>(payload, kRolesExtension).members;
  // Sorting here lets callers compare member lists directly, but it also hides the stored order;
  // only encoding again and comparing reveals that.
  sort_members(members);
  return members;
}

pb::Meta decode_meta(std::optional<ByteView> payload) {
  return decode_extension<pb::Meta>(payload, kMetaExtension);
}

// The order of the types ends up in the encoded required capabilities, which are compared as part
// of the whole list, so it has to stay fixed.
std::vector<std::uint16_t> required_extension_types(bool single) {
  if (single) return {kRolesExtension, kMetaExtension, kSingleOwnerExtension};
  return {kRolesExtension, kMetaExtension};
}

void check_group_capabilities(std::span<const std::uint16_t> extension_types, bool single) {
  if (!lists(extension_types, kRolesExtension) || !lists(extension_types, kMetaExtension))
    throw Error("KeyPackage 不支持群扩展");
  // Asked only for single-owner groups, so a client without this type can still join the others.
  if (single && !lists(extension_types, kSingleOwnerExtension)) throw Error("对方版本过旧，不支持单群主群");
}

}  // namespace velaro::group
