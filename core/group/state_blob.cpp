/*
 * Converts a GroupStorage to one protobuf byte string and back through pb::StateBlob, wiping the
 * values from that record once they are copied on. The encoded bytes still hold every value in the
 * clear.
 */
#include "group/state_blob.h"

#include "base/error.h"
#include "base/secret_bytes.h"

namespace velaro::group {

namespace {

// The decoded or about-to-be-encoded form holds the values in plain vectors.
void wipe_values(pb::StateBlob& blob) {
  for (auto& entry : blob.entries) secure_wipe(entry.value);
}

}  // namespace

Bytes storage_to_state_blob(const GroupStorage& storage, ByteView gid_raw) {
  pb::StateBlob blob{to_bytes(gid_raw), {}};
  blob.entries.reserve(storage.size());
  for (const auto& [key, value] : storage.entries()) blob.entries.push_back({key, value.to_bytes()});
  Bytes out = protobuf::encode(blob);
  wipe_values(blob);
  return out;
}

RestoredStorage state_blob_to_storage(ByteView blob) {
  auto decoded = protobuf::decode<pb::StateBlob>(blob);
  if (!decoded) throw Error("群状态格式错误");
  RestoredStorage restored{{}, std::move(decoded->gid_raw)};
  // The key is moved but the value is copied, so the decoded record still holds the secret until
  // wipe_values runs.
  for (auto& entry : decoded->entries)
    restored.storage.put(std::move(entry.key), SecretBytes::copy_of(entry.value));
  wipe_values(*decoded);
  return restored;
}

RestoredStorage restore_group_storage(ByteView blob) {
  RestoredStorage restored = state_blob_to_storage(blob);
  // A key-package store decodes well but has no group id, so it is refused only here.
  if (restored.gid_raw.empty()) throw Error("群状态里没有群 ID");
  return restored;
}

}  // namespace velaro::group
