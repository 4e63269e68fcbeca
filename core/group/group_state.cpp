/*
 * Moves the MLS layer's serialised state in and out of the state blob. Loading restores the blob's
 * storage, finds the one entry by its key and lets the layer parse it; saving serialises and wraps
 * the result in a new blob with a single entry. Whatever else the loaded blob held is therefore
 * not carried over.
 */
#include "group/group_state.h"

#include "base/error.h"
#include "base/secret_bytes.h"
#include "group/mls_failures.h"
#include "group/state_blob.h"

namespace velaro::group {

namespace {

constexpr std::string_view kGroupKey = "group";
constexpr std::string_view kKeyPackagesKey = "kp";

// A storage of this one entry, written without copying the layer's state
// (it holds private keys, and a group's runs to half a megabyte) into one.
Bytes blob_of(std::string_view key, Bytes state, ByteView gid_raw) {
  pb::StateBlob blob{to_bytes(gid_raw), {{to_bytes(as_bytes(key)), std::move(state)}}};
  // Declared after `blob`, so it is destroyed first, while the entry still exists, and it also
  // runs when encoding throws. The encoded result still contains the private keys.
  WipeOnExit wipe(blob.entries.front().value);
  return protobuf::encode(blob);
}

}  // namespace

mls::Group load_group(ByteView blob) {
  const RestoredStorage restored = restore_group_storage(blob);
  // The pointer leads into `restored`, which has to live until the layer has read the state.
  const SecretBytes* state = restored.storage.find(as_bytes(kGroupKey));
  if (state == nullptr) throw Error("群状态里没有这个群");
  mls::Group group = mls_step("读取群状态失败", [&] { return mls::Group::load(*state); });
  // The id stored beside the state must match the one inside it; a mismatch is reported like a
  // missing group.
  if (group.group_id() != restored.gid_raw) throw Error("群状态里没有这个群");
  return group;
}

Bytes save_group(const mls::Group& group, std::string_view failure) {
  return blob_of(kGroupKey, mls_step(failure, [&] { return group.serialize(); }), group.group_id());
}

mls::KeyPackageStore load_key_package_store(ByteView blob) {
  const RestoredStorage restored = state_blob_to_storage(blob);
  const SecretBytes* state = restored.storage.find(as_bytes(kKeyPackagesKey));
  if (state == nullptr) return {};
  return mls_step("读取群状态失败", [&] { return mls::KeyPackageStore::load(*state); });
}

Bytes save_key_package_store(const mls::KeyPackageStore& store) {
  // The empty id marks a store that belongs to no group.
  return blob_of(kKeyPackagesKey, mls_step("MLS 编码失败", [&] { return store.serialize(); }), {});
}

}  // namespace velaro::group
