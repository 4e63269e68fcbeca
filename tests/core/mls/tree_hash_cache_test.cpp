// Node hashes kept by a tree's exact encoding: a tree decoded from other
// bytes, even one byte apart, hashes its own nodes.
#include "mls/tree_hash_cache.h"

#include <gtest/gtest.h>

#include "group_fixture.h"

namespace velaro::mls::testing {
namespace VELARO_FILE_SCOPE {

Bytes bytes_of(std::string_view text) { return to_bytes(as_bytes(text)); }

TEST(TreeHashCacheTest, FindsOnlyTheExactBytesWithinItsBudget) {
  TreeHashCache cache(10);
  const std::vector<Bytes> first{bytes_of("h1")}, second{bytes_of("h2")}, third{bytes_of("h3")};
  cache.add(bytes_of("abcd"), first);
  EXPECT_EQ(cache.find(bytes_of("abcd")), first);
  EXPECT_EQ(cache.find(bytes_of("abce")), std::nullopt);
  EXPECT_EQ(cache.find(bytes_of("abc")), std::nullopt);

  // The least recently used encoding goes once the budget is spent.
  cache.add(bytes_of("efgh"), second);
  ASSERT_EQ(cache.find(bytes_of("abcd")), first);
  cache.add(bytes_of("ijkl"), third);
  EXPECT_EQ(cache.find(bytes_of("efgh")), std::nullopt);
  EXPECT_EQ(cache.find(bytes_of("abcd")), first);
  EXPECT_EQ(cache.find(bytes_of("ijkl")), third);

  cache.add(bytes_of("longer than ten"), first);
  EXPECT_EQ(cache.find(bytes_of("longer than ten")), std::nullopt);
}

class TreeHashReuse : public GroupFixture {};

TEST_F(TreeHashReuse, DecodedTreesHashAsTheirOwnBytes) {
  for (const char* name : {"ana", "ben", "cai", "dan"}) add_client(name);
  create(0);
  add(0, {1, 2, 3});
  const RatchetTree& tree = client(0).group->tree();
  RatchetTree changed = tree;
  changed.blank_node(tree_math::leaf_node(2));
  ASSERT_NE(changed.tree_hash(), tree.tree_hash());

  const Bytes tree_bytes = tls_encode(tree);
  const Bytes changed_bytes = tls_encode(changed);
  EXPECT_EQ(tls_decode<RatchetTree>(tree_bytes).tree_hash(), tree.tree_hash());
  EXPECT_EQ(tls_decode<RatchetTree>(changed_bytes).tree_hash(), changed.tree_hash());

  // A loaded group that changes its tree hashes the change.
  client(0).reload();
  client(1).reload();
  CommitBuilder update = client(1).group->commit();
  commit(1, update.force_path());
  expect_agreement();
}

}  // namespace
}  // namespace velaro::mls::testing
