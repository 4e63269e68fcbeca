/*
 * Checks that group state survives a save and load, and which blobs are refused. The fixture
 * builds a group whose members each hold a state blob, and the tests load those blobs again or
 * assemble broken ones with blob_with. A group blob needs a group ID, an entry for that group and
 * contents that parse, and each lack has its own error. Key-package stores share the outer format
 * but have their own loader.
 */
#include "group/group_state.h"

#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "group/member_credentials.h"
#include "group/state_blob.h"
#include "support/failure.h"

namespace velaro::group {
namespace VELARO_FILE_SCOPE {

using testing::kNow;
using velaro::testing::failure_of;

// Makes a store with a single entry, so a test can vary the key, the value or the group ID while
// the outer format stays right.
Bytes blob_with(std::string_view key, ByteView value, ByteView gid_raw) {
  GroupStorage storage;
  storage.put(to_bytes(as_bytes(key)), SecretBytes::copy_of(value));
  return storage_to_state_blob(storage, gid_raw);
}

class GroupState : public testing::EngineFixture {};

TEST_F(GroupState, ALoadedGroupSavesToTheSameBlob) {
  create(3);
  const mls::Group group = load_group(person(1).state);
  EXPECT_EQ(group.group_id(), gid);
  EXPECT_EQ(save_group(group), person(1).state);
}

// Each credential is checked once: a saved state brings the SID of every
// leaf, so a commit after a restart checks only the leaves it changed.
TEST_F(GroupState, EveryLeafOfASavedGroupCarriesItsSid) {
  const auto expect_noted = [&](const char* when) {
    for (std::size_t index : members) {
      const mls::Group group = load_group(person(index).state);
      for (mls::LeafIndex leaf = 0; leaf < group.tree().leaf_count(); ++leaf) {
        const mls::LeafNode* node = group.member(leaf);
        // A leaf index can be blank, for instance once a member has gone, and a blank leaf has no
        // credential to compare.
        if (node == nullptr) continue;
        const Bytes* note = group.tree().leaf_note(leaf);
        // ASSERT rather than EXPECT, because the note is dereferenced next.
        ASSERT_NE(note, nullptr) << when << ": leaf " << leaf << " of person " << index;
        EXPECT_EQ(as_text(*note), verify_credential(node->credential).sid) << when;
      }
    }
  };
  create(4);
  expect_noted("created and joined");
  commit(2, group_self_update(person(2).state, person(2).seed(), kNow));
  expect_noted("after a self update");
  depart(3, 1);
  expect_noted("after a departure");
}

TEST_F(GroupState, RefusedBlobs) {
  create(3);
  const Bytes serialized = load_group(person(0).state).serialize();
  // Person 3 is outside the group of three, so its state holds key packages and no group.
  key_package(3);
  const auto load = [](const Bytes& blob) { return failure_of([&] { load_group(blob); }); };
  EXPECT_EQ(load({}), "群状态里没有群 ID");
  EXPECT_EQ(load(person(3).state), "群状态里没有群 ID");  // a key-package store
  // The length says five bytes and one follows, so the outer format already fails.
  EXPECT_EQ(load({0x0a, 0x05, 0x01}), "群状态格式错误");
  EXPECT_EQ(load(storage_to_state_blob({}, gid)), "群状态里没有这个群");
  EXPECT_EQ(load(blob_with("other", serialized, gid)), "群状态里没有这个群");
  // The entry is intact; the group ID beside it names another group.
  EXPECT_EQ(load(blob_with("group", serialized, Bytes(16, 0x48))), "群状态里没有这个群");
  EXPECT_EQ(load(blob_with("group", Bytes{0x01, 0x02}, gid)), "读取群状态失败");
  // The control case: the same helper with the right key, value and ID loads, so the refusals
  // above come from the one part each changed.
  EXPECT_EQ(load(blob_with("group", serialized, gid)), "(no error)");
}

TEST_F(GroupState, KeyPackageStores) {
  key_package(1);
  EXPECT_EQ(load_key_package_store(person(1).state).size(), 1u);
  // Empty input is an empty store here, while load_group refuses it for want of a group ID.
  EXPECT_EQ(load_key_package_store({}).size(), 0u);
  EXPECT_EQ(failure_of([&] { load_key_package_store(blob_with("kp", Bytes{0x01}, {})); }), "读取群状态失败");
  EXPECT_EQ(failure_of([&] { load_key_package_store(Bytes{0x0a}); }), "群状态格式错误");
}

}  // namespace
}  // namespace velaro::group
