/*
 * Checks the byte form in which a storage of keys and values is saved and restored. Field 1 holds
 * the group id and each field 2 one entry with key and value. A group state needs the id, so
 * restore_group_storage insists on it, while state_blob_to_storage also accepts a store without
 * one.
 */
#include "group/state_blob.h"

#include <gtest/gtest.h>

#include "encoding/hex.h"
#include "support/failure.h"

namespace velaro::group {
namespace VELARO_FILE_SCOPE {

using velaro::testing::failure_of;

Bytes h(std::string_view text) { return *hex_decode(text); }

// A missing key gives the bytes de ad, so that it cannot be mistaken for an entry whose value is
// empty.
Bytes value_of(const GroupStorage& storage, const Bytes& key) {
  const SecretBytes* value = storage.find(key);
  return value ? value->to_bytes() : Bytes{0xde, 0xad};
}

GroupStorage two_entries() {
  GroupStorage storage;
  storage.put({0x01}, SecretBytes::copy_of(h("aabb")));
  // An empty key with an empty value is a real entry. It is put in last but written first, so the
  // blob does not follow the order of insertion.
  storage.put({}, SecretBytes{});
  return storage;
}

TEST(StateBlob, WritesTheGroupIdThenEveryEntry) {
  // gid_raw 47; the empty entry as 12 00; the entry {01: aabb}.
  EXPECT_EQ(hex_encode(storage_to_state_blob(two_entries(), h("47"))),
            "0a0147"
            "1200"
            "12070a01011202aabb");
  // A key-package store has no group id field.
  EXPECT_EQ(hex_encode(storage_to_state_blob(two_entries(), {})),
            "1200"
            "12070a01011202aabb");
}

TEST(StateBlob, RestoresTheSameEntries) {
  const GroupStorage storage = two_entries();
  const RestoredStorage restored = restore_group_storage(storage_to_state_blob(storage, h("4711")));
  EXPECT_EQ(restored.gid_raw, h("4711"));
  ASSERT_EQ(restored.storage.size(), 2u);
  EXPECT_EQ(value_of(restored.storage, {0x01}), h("aabb"));
  EXPECT_EQ(value_of(restored.storage, {}), Bytes{});
}

TEST(StateBlob, KeyPackageStoreRestoresWithoutGroupId) {
  const Bytes blob = storage_to_state_blob(two_entries(), {});
  const RestoredStorage restored = state_blob_to_storage(blob);
  EXPECT_TRUE(restored.gid_raw.empty());
  EXPECT_EQ(restored.storage.size(), 2u);
  // The same blob reads well as a plain store; only the missing id makes it unfit as a group
  // state.
  EXPECT_EQ(failure_of([&] { restore_group_storage(blob); }), "群状态里没有群 ID");
}

TEST(StateBlob, EmptyBytesAreAnEmptyStoreWithoutGroup) {
  const RestoredStorage restored = state_blob_to_storage({});
  EXPECT_TRUE(restored.gid_raw.empty());
  EXPECT_EQ(restored.storage.size(), 0u);
  EXPECT_EQ(failure_of([] { restore_group_storage({}); }), "群状态里没有群 ID");
}

TEST(StateBlob, LaterOccurrencesWinAndUnknownFieldsAreSkipped) {
  // gid 41 then 42, a field 3, and one key written twice.
  const RestoredStorage restored =
      restore_group_storage(h("0a0141"
                              "0a0142"
                              "1a0100"
                              "12060a0101120101"
                              "12060a0101120102"));
  EXPECT_EQ(restored.gid_raw, h("42"));
  ASSERT_EQ(restored.storage.size(), 1u);
  EXPECT_EQ(value_of(restored.storage, {0x01}), h("02"));
}

TEST(StateBlob, RefusesBytesThatAreNoStateBlob) {
  // In order: a cut-off tag, a length with no bytes behind it, field 1 as a varint, a key longer
  // than its entry, field number 0, and an entry that says 4 bytes but has 3. Some hold no group
  // id, yet both readers report the format, so parsing comes before the id check.
  for (const char* input : {"ff", "0a05", "0801", "12030a0501", "0000", "120412020a"}) {
    EXPECT_EQ(failure_of([&] { state_blob_to_storage(h(input)); }), "群状态格式错误") << input;
    EXPECT_EQ(failure_of([&] { restore_group_storage(h(input)); }), "群状态格式错误") << input;
  }
}

}  // namespace
}  // namespace velaro::group
