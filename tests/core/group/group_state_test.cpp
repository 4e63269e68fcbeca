#include "group/group_state.h"

#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "group/state_blob.h"
#include "support/failure.h"

namespace velaro::group {
namespace VELARO_FILE_SCOPE {

using velaro::testing::failure_of;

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

TEST_F(GroupState, RefusedBlobs) {
  create(3);
  const Bytes serialized = load_group(person(0).state).serialize();
  key_package(3);
  const auto load = [](const Bytes& blob) { return failure_of([&] { load_group(blob); }); };
  EXPECT_EQ(load({}), "群状态里没有群 ID");
  EXPECT_EQ(load(person(3).state), "群状态里没有群 ID");  // a key-package store
  EXPECT_EQ(load({0x0a, 0x05, 0x01}), "群状态格式错误");
  EXPECT_EQ(load(storage_to_state_blob({}, gid)), "群状态里没有这个群");
  EXPECT_EQ(load(blob_with("other", serialized, gid)), "群状态里没有这个群");
  EXPECT_EQ(load(blob_with("group", serialized, Bytes(16, 0x48))), "群状态里没有这个群");
  EXPECT_EQ(load(blob_with("group", Bytes{0x01, 0x02}, gid)), "读取群状态失败");
  EXPECT_EQ(load(blob_with("group", serialized, gid)), "(no error)");
}

TEST_F(GroupState, KeyPackageStores) {
  key_package(1);
  EXPECT_EQ(load_key_package_store(person(1).state).size(), 1u);
  EXPECT_EQ(load_key_package_store({}).size(), 0u);
  EXPECT_EQ(failure_of([&] { load_key_package_store(blob_with("kp", Bytes{0x01}, {})); }), "读取群状态失败");
  EXPECT_EQ(failure_of([&] { load_key_package_store(Bytes{0x0a}); }), "群状态格式错误");
}

}  // namespace
}  // namespace velaro::group
