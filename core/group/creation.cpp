/*
 * Builds a new group with its invitees' addition staged, or opens one from a Welcome and checks it
 * against the same rules. Creation checks the input, writes the roles and metadata into the
 * extension list, creates the group and passes the invitees to commit_and_stage. Joining goes the
 * other way: it decodes the extensions and compares them with what this code would have written.
 * Both end in make_group_out, with messages after creation and without them after joining.
 */
#include "group/creation.h"

#include <algorithm>
#include <set>

#include "base/error.h"
#include "group/extension_list.h"
#include "group/group_state.h"
#include "group/key_packages.h"
#include "group/member_credentials.h"
#include "group/mls_failures.h"
#include "group/role_rules.h"
#include "group/settings.h"

namespace velaro::group {

namespace {

// The creator is a member too but brings no key package, so a group of 3 needs 2 invitees. The
// upper bound is one lower for the same reason.
constexpr std::size_t kMinInvitees = kMinMembers - 1;
constexpr std::size_t kMaxInvitees = kMaxMembers - 1;

}  // namespace

CreatedGroup create_group_core(ByteView dk_seed, const pb::GroupIdentity& identity, ByteView gid_raw,
                               const std::string& name, const std::vector<Bytes>& key_packages, bool single,
                               std::uint64_t now) {
  if (gid_raw.empty()) throw Error("群 ID 为空");
  OwnMember own = own_member(dk_seed, identity);

  CommitRequest request;
  std::vector<std::string> invitees;
  // Starting with the creator's SID makes a key package of the creator's own account count as a
  // duplicate.
  std::set<std::string, std::less<>> seen{identity.sid};
  for (const Bytes& bytes : key_packages) {
    CheckedKeyPackage checked = check_key_package_caps(bytes, single, now);
    if (!seen.insert(checked.identity.sid).second) throw Error("成员重复");
    invitees.push_back(checked.identity.sid);
    request.adds.push_back(std::move(checked));
  }
  // Counted after the loop, so a bad or repeated key package is reported before a wrong number of
  // them.
  if (invitees.size() < kMinInvitees || invitees.size() > kMaxInvitees) throw Error("群成员须为 3–1000 人");

  const pb::Meta meta{name, {}, {}};
  check_meta_limits(meta);
  mls::ExtensionList extensions =
      encode_group_extensions(creation_roles(identity.sid, invitees), meta, single);
  mls::Group group = mls_step("建群失败：", [&] {
    return mls::Group::create(group_config(), to_bytes(gid_raw), own.signer, std::move(own.credential),
                              leaf_options(true, now), std::move(extensions));
  });
  // Only the credential was moved out of `own` above; the signer is still intact and signs this
  // commit.
  CommitMessages messages = commit_and_stage(group, own.signer, request, now);
  return {std::move(group), std::move(messages)};
}

mls::Group join_from_welcome(ByteView key_package_store, ByteView expected_gid, ByteView welcome) {
  mls::KeyPackageStore store = load_key_package_store(key_package_store);
  const mls::MlsMessage message = decode_mls<mls::MlsMessage>(welcome, "Welcome 格式错误");
  const mls::Welcome* body = message.as<mls::Welcome>();
  if (body == nullptr) throw Error("不是 Welcome");
  mls::Group group =
      mls_step("入群失败：", [&] { return mls::Group::join(group_config(), *body, store, {}); });
  // A Welcome can be valid and still lead to another group, so the id is compared with the one the
  // caller expects.
  if (!std::ranges::equal(group.group_id(), expected_gid)) throw Error("Welcome 的群 ID 不符");

  const mls::ExtensionList& extensions = group.extensions();
  const std::vector<pb::Member> members = decode_roles(extensions);
  const pb::Meta meta = decode_meta(extensions);
  check_roles(members);
  check_meta_limits(meta);
  // Encoding the decoded values again and comparing whole lists catches what decoding hides: an
  // extra extension, another order of extensions, or roles stored unsorted, since decode_roles
  // sorts them.
  if (encode_group_extensions(members, meta, is_single(extensions)) != extensions)
    throw Error("群上下文扩展不符合规则");
  check_roles_match_members(members_by_sid(group.tree()), members);
  return group;
}

GroupOut group_create(ByteView dk_seed, const MlsIdentity& identity, ByteView gid_raw,
                      const std::string& name, const std::vector<Bytes>& key_packages, bool single,
                      std::uint64_t now) {
  const CreatedGroup created =
      create_group_core(dk_seed, encode_mls_identity(identity), gid_raw, name, key_packages, single, now);
  return make_group_out(created.group, &created.messages);
}

GroupOut group_join(ByteView key_package_store, ByteView expected_gid, ByteView welcome) {
  // Nothing is pending after a join, so there are no messages and no token for a next epoch.
  return make_group_out(join_from_welcome(key_package_store, expected_gid, welcome), nullptr);
}

}  // namespace velaro::group
