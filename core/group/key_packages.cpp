/*
 * Makes key packages for this member's device and vets the ones that arrive from others. Every
 * received package goes through check_key_package_caps, which decodes it, validates it and checks
 * its capabilities and credential, so the two query functions answer only for a package that
 * passed all of that. Creation hands back the encoded public package together with a saved store
 * of its private keys; nothing is kept here, so the caller has to hold on to both.
 */
#include "group/key_packages.h"

#include "group/extension_payloads.h"
#include "group/group_state.h"
#include "group/member_credentials.h"
#include "group/mls_failures.h"
#include "group/settings.h"
#include "mls/key_package_store.h"

namespace velaro::group {

CheckedKeyPackage check_key_package_caps(ByteView bytes, bool single, std::uint64_t now) {
  mls::KeyPackage key_package = decode_mls<mls::KeyPackage>(bytes, "KeyPackage 格式错误");
  mls_step("KeyPackage 校验失败", [&] { mls::validate_key_package(key_package, now); });
  const mls::LeafNode& leaf = key_package.leaf_node;
  check_group_capabilities(leaf.capabilities.extensions, single);
  pb::GroupIdentity identity = check_member_dk_cert(leaf.credential, leaf.signature_key);
  return {std::move(key_package), std::move(identity)};
}

KeyPackageOut group_key_package(ByteView dk_seed, const MlsIdentity& identity, bool single_capable,
                                std::uint64_t now) {
  const OwnMember own = own_member(dk_seed, encode_mls_identity(identity));
  mls::KeyPackageBundle bundle = mls_step("生成 KeyPackage 失败：", [&] {
    return mls::create_key_package(own.signer, own.credential, {leaf_options(single_capable, now), {}});
  });
  // The public part is encoded first, because the bundle is moved into the store just after.
  Bytes key_package = encode_mls(bundle.key_package);
  mls::KeyPackageStore store;
  store.add(std::move(bundle));
  return {std::move(key_package), save_key_package_store(store)};
}

std::string group_key_package_sid(ByteView key_package, std::uint64_t now) {
  return check_key_package_caps(key_package, false, now).identity.sid;
}

bool group_key_package_supports_single(ByteView key_package, std::uint64_t now) {
  // Checked with `single` false, so a package without the extension gives false here and not an
  // error.
  return check_key_package_caps(key_package, false, now)
      .key_package.leaf_node.capabilities.supports_extension(kSingleOwnerExtension);
}

}  // namespace velaro::group
