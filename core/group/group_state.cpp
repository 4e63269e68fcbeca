#include "group/group_state.h"

#include "base/error.h"
#include "base/secret_bytes.h"
#include "group/mls_failures.h"
#include "group/state_blob.h"

namespace velaro::group {

namespace {

constexpr std::string_view kGroupKey = "group";
constexpr std::string_view kKeyPackagesKey = "kp";

// The layer's state bytes hold private keys: only the storage keeps them.
Bytes blob_of(std::string_view key, Bytes state, ByteView gid_raw) {
  WipeOnExit wipe(state);
  GroupStorage storage;
  storage.put(to_bytes(as_bytes(key)), SecretBytes::copy_of(state));
  return storage_to_state_blob(storage, gid_raw);
}

}  // namespace

mls::Group load_group(ByteView blob) {
  const RestoredStorage restored = restore_group_storage(blob);
  const SecretBytes* state = restored.storage.find(as_bytes(kGroupKey));
  if (state == nullptr) throw Error("群状态里没有这个群");
  mls::Group group = mls_step("读取群状态失败", [&] { return mls::Group::load(*state); });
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
  return blob_of(kKeyPackagesKey, mls_step("MLS 编码失败", [&] { return store.serialize(); }), {});
}

}  // namespace velaro::group
