#pragma once

#include <tuple>
#include <vector>

#include "base/bytes.h"
#include "group/group_storage.h"
#include "protobuf/record.h"

// The group state blob: a group's whole MLS storage, carried by the caller
// between calls as one byte string. A key-package store is a blob without a
// group id.
namespace velaro::group {

namespace pb {

struct StoreEntry {
  Bytes key;
  Bytes value;
  static constexpr auto fields() {
    return std::tuple{protobuf::field(1, &StoreEntry::key), protobuf::field(2, &StoreEntry::value)};
  }
};

struct StateBlob {
  Bytes gid_raw;
  std::vector<StoreEntry> entries;
  static constexpr auto fields() {
    return std::tuple{protobuf::field(1, &StateBlob::gid_raw), protobuf::field(2, &StateBlob::entries)};
  }
};

}  // namespace pb

struct RestoredStorage {
  GroupStorage storage;
  Bytes gid_raw;  // empty for a key-package store
};

// Every entry of the storage, in the storage's order, after the group id
// (left out when empty).
Bytes storage_to_state_blob(const GroupStorage& storage, ByteView gid_raw);

// Fails with "群状态格式错误" for bytes that are not a state blob. A key that
// repeats keeps its last value.
RestoredStorage state_blob_to_storage(ByteView blob);

// The storage of a group's blob: as state_blob_to_storage, and then fails
// with "群状态里没有群 ID" for a blob without a group id.
RestoredStorage restore_group_storage(ByteView blob);

}  // namespace velaro::group
