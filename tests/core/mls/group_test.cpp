// A group's life as its members see it: growth by Welcome, messages, updates,
// removals and rejoining, with every state serialised and loaded back
// between the steps.
#include <gtest/gtest.h>

#include "group_fixture.h"
#include "mls/mls_error.h"

namespace velaro::mls::testing {
namespace VELARO_FILE_SCOPE {

using Kind = MlsError::Kind;

class GroupLifecycle : public GroupFixture {};

TEST_F(GroupLifecycle, TenMembersJoinTalkUpdateLeaveAndRejoin) {
  config.past_epochs = 2;
  for (const char* name : {"ana", "ben", "cai", "dan", "eva", "fei", "gus", "hal", "ida", "jon"})
    add_client(name);
  create(0);

  // Growth: two at once from the creator, then others add more.
  add(0, {1, 2});
  reload_all();
  expect_agreement();
  add(1, {3, 4});
  reload_all();
  add(2, {5, 6, 7, 8, 9});
  reload_all();
  expect_agreement();
  ASSERT_EQ(members().size(), 10u);
  expect_everyone_reads_everyone();
  reload_all();

  // Updates: fresh leaf keys with a path.
  for (std::size_t updater : {3u, 7u}) {
    const Bytes old_key = client(updater).group->member(client(updater).group->own_leaf())->encryption_key;
    CommitBuilder builder = client(updater).group->commit();
    builder.force_path();
    commit(updater, builder);
    reload_all();
    expect_agreement();
    EXPECT_NE(client(0).group->member(client(updater).group->own_leaf())->encryption_key, old_key);
  }
  expect_everyone_reads_everyone();

  // Removal of two members; they learn it and can no longer send.
  {
    CommitBuilder builder = client(0).group->commit();
    builder.remove(client(4).group->own_leaf()).remove(client(7).group->own_leaf());
    commit(0, builder);
  }
  EXPECT_FALSE(client(4).group->active());
  EXPECT_FALSE(client(7).group->active());
  EXPECT_EQ(error_kind([&] { client(4).group->encrypt(client(4).signer, as_bytes("x")); }), Kind::State);
  reload_all();
  expect_agreement();
  EXPECT_EQ(members().size(), 8u);
  expect_everyone_reads_everyone();

  // A removed member comes back with a new key package.
  client(4).group.reset();
  add(5, {4});
  reload_all();
  expect_agreement();
  EXPECT_EQ(members().size(), 9u);
  expect_everyone_reads_everyone();
}

TEST_F(GroupLifecycle, LateApplicationMessagesOfKeptEpochs) {
  config.past_epochs = 1;
  add_client("ana");
  add_client("ben");
  add_client("cai");
  create(0);
  add(0, {1, 2});
  const MlsMessage late = wire(client(1).group->encrypt(client(1).signer, as_bytes("late")));
  const MlsMessage later = wire(client(1).group->encrypt(client(1).signer, as_bytes("later")));
  const std::uint64_t sent_in = client(1).group->epoch();

  CommitBuilder first = client(2).group->commit();
  first.force_path();
  commit(2, first);
  reload_all();
  ProcessedMessage processed = client(0).group->process(late);
  EXPECT_EQ(processed.epoch, sent_in);
  EXPECT_EQ(as_text(std::get<ApplicationData>(processed.content).data), "late");

  CommitBuilder second = client(2).group->commit();
  second.force_path();
  commit(2, second);
  EXPECT_EQ(error_kind([&] { client(0).group->process(later); }), Kind::WrongEpoch);
}

TEST_F(GroupLifecycle, HandshakeOfAnotherEpochIsRefused) {
  add_client("ana");
  add_client("ben");
  add_client("cai");
  create(0);
  add(0, {1, 2});
  const MlsMessage proposal =
      wire(client(1).group->propose_remove(client(1).signer, client(1).group->own_leaf()));
  CommitBuilder builder = client(2).group->commit();
  builder.force_path();
  commit(2, builder);
  EXPECT_EQ(error_kind([&] { client(0).group->process(proposal); }), Kind::WrongEpoch);
}

// The out-of-order window and the forward limit, set small.
class SenderRatchetWindow : public GroupFixture {
 protected:
  void SetUp() override {
    config.ratchet = {2, 5};
    add_client("ana");
    add_client("ben");
    create(0);
    add(0, {1});
    for (int i = 0; i < 10; ++i)
      sent.push_back(wire(client(0).group->encrypt(client(0).signer, as_bytes(std::to_string(i)))));
  }

  std::optional<Kind> read(std::size_t generation) {
    return error_kind([&] {
      ProcessedMessage processed = client(1).group->process(sent[generation]);
      EXPECT_EQ(as_text(std::get<ApplicationData>(processed.content).data), std::to_string(generation));
    });
  }

  std::vector<MlsMessage> sent;
};

TEST_F(SenderRatchetWindow, SkipsAtMostTheForwardDistance) {
  EXPECT_EQ(read(6), Kind::Invalid);  // 6 ahead of generation 0
  EXPECT_EQ(read(5), std::nullopt);
  EXPECT_EQ(read(9), std::nullopt);  // 3 ahead of generation 6
}

TEST_F(SenderRatchetWindow, KeepsOnlyTheOutOfOrderWindow) {
  EXPECT_EQ(read(5), std::nullopt);
  EXPECT_EQ(read(4), std::nullopt);   // within 2 behind the newest
  EXPECT_EQ(read(3), Kind::Invalid);  // 3 behind: its key is gone
  EXPECT_EQ(read(5), Kind::Invalid);  // used once already
  client(1).reload();
  EXPECT_EQ(read(6), std::nullopt);
  EXPECT_EQ(read(4), Kind::Invalid);
}

TEST_F(SenderRatchetWindow, InOrderDeliveryNeedsNoWindow) {
  for (std::size_t generation = 0; generation < sent.size(); ++generation)
    EXPECT_EQ(read(generation), std::nullopt) << generation;
}

}  // namespace
}  // namespace velaro::mls::testing
