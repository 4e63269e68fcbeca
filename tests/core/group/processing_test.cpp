/*
 * Runs group messages through group_process and group_process_run and checks the outcome, the
 * sender and the state that comes back. Processing leaves the input state alone and returns a new
 * one, so many messages can be tried from the same starting point. Messages the group layer would
 * not make are built on the MLS layer through raw. Epochs matter throughout: the fixture leaves
 * the group at epoch 2 and keeps the states of epoch 1, from which late and stale messages are
 * made.
 */
#include "group/processing.h"

#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "group/admin_commit.h"
#include "support/failure.h"

namespace velaro::group {
namespace VELARO_FILE_SCOPE {

using testing::kNow;
using velaro::testing::failure_of;

// Five members, persons 0, 1 and 2 the admins, at epoch 2; `earlier` holds
// their states of epoch 1.
class Processing : public testing::EngineFixture {
 protected:
  void SetUp() override {
    create(5);
    // Must run before the commit below, which replaces the states with those of epoch 2.
    for (std::size_t index : members) earlier.push_back(person(index).state);
    commit(0, group_self_update(person(0).state, person(0).seed(), kNow));
  }

  // A message person `index` makes with the MLS layer directly, from its
  // state of now (or of epoch 1).
  template <class Make>
  Bytes raw(std::size_t index, Make&& make, bool from_earlier = false) {
    // Works on a group loaded from the saved bytes and drops it afterwards, so the person's stored
    // state does not move.
    mls::Group group = load_group(from_earlier ? earlier[index] : person(index).state);
    return encode_mls(make(group, signer_of(person(index))));
  }

  // The group's present extensions with only the name changed. Roles and the other metadata are
  // kept, so the new name is the sole reason to refuse a commit that sets them.
  mls::ExtensionList renamed() const {
    const mls::Group group = group_of(people[1]);
    pb::Meta meta = decode_meta(group.extensions());
    meta.name = "改名";
    return encode_group_extensions(decode_roles(group.extensions()), meta, false);
  }

  std::vector<Bytes> earlier;
};

struct Row {
  std::string name;
  Bytes message;
  std::string kind;
  // Index of a person, not a leaf; the test turns it into a SID. It is not read for the other
  // kinds.
  std::size_t sender = 0;  // for app, proposal and commit
  // Stays empty for everything but commits, and the test compares it in every row.
  std::string commit_kind;
};

TEST_F(Processing, OutcomesOfEveryKindOfMessage) {
  const std::size_t receiver = 4;
  // All three admins sign, which is the number a group with several admins needs.
  const auto rename = approvals({"p-1", "rename", "", {}, false, "新名", 0}, {0, 1, 2});
  const Bytes add_key_package = key_package(5);
  const std::vector<Row> rows = {
      {"another member's message", group_encrypt(person(1).state, person(1).seed(), as_bytes("hi")).message,
       "app", 1},
      {"an own message",
       group_encrypt(person(receiver).state, person(receiver).seed(), as_bytes("me")).message, "own"},
      {"a member asks to leave", group_leave(person(1).state, person(1).seed()).message, "proposal", 1},
      {"an own request to leave", group_leave(person(receiver).state, person(receiver).seed()).message,
       "own"},
      {"a proposal to remove another member",
       raw(1, [&](mls::Group& g, const mls::Signer& s) { return g.propose_remove(s, 3); }), "invalid"},
      {"a proposal to add someone",
       raw(1,
           [&](mls::Group& g, const mls::Signer& s) {
             // Valid on the MLS layer; it is the group's own rules that turn it into "invalid"
             // instead of a failure.
             return g.propose(s, {mls::Add{mls::tls_decode<mls::KeyPackage>(add_key_package)}});
           }),
       "invalid"},
      {"a proposal to change the extensions",
       raw(1, [&](mls::Group& g,
                  const mls::Signer& s) { return g.propose(s, {mls::GroupContextExtensions{renamed()}}); }),
       "invalid"},
      {"a self update", group_self_update(person(1).state, person(1).seed(), kNow).commit, "commit", 1,
       "self_update"},
      {"an own commit", group_self_update(person(receiver).state, person(receiver).seed(), kNow).commit,
       "own"},
      {"an approved rename", group_commit_proposal(person(2).state, person(2).seed(), rename, kNow).commit,
       "commit", 2, "proposal"},
      {"adding without approvals",
       raw(0,
           [&](mls::Group& g, const mls::Signer& s) {
             // The same person is an admin, yet the commit carries no signed approvals and so is
             // not accepted.
             return g.commit().add(mls::tls_decode<mls::KeyPackage>(add_key_package)).stage(s, kNow).commit;
           }),
       "invalid"},
      {"a self update that renames",
       raw(1,
           [&](mls::Group& g, const mls::Signer& s) {
             // A forced path alone is what a self update looks like; the added extension change is
             // what makes it invalid.
             return g.commit().force_path().set_extensions(renamed()).stage(s, kNow).commit;
           }),
       "invalid"},
      {"a commit of the epoch before",
       raw(
           1,
           [&](mls::Group& g, const mls::Signer& s) { return g.commit().force_path().stage(s, kNow).commit; },
           true),
       "stale"},
      {"a proposal of the epoch before",
       raw(
           1, [&](mls::Group& g, const mls::Signer& s) { return g.propose_remove(s, g.own_leaf()); }, true),
       "stale"},
  };

  // Every row starts from this one state, so the order of the rows does not matter and no row sees
  // the effect of another.
  const Bytes& state = person(receiver).state;
  const GroupInfo before = group_info(state);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const GroupProcessed out = group_process(state, row.message);
    EXPECT_EQ(out.kind, row.kind);
    EXPECT_EQ(out.commit_kind, row.commit_kind);
    EXPECT_FALSE(out.self_removed);
    // The info returned must describe the returned state, not the one passed in.
    EXPECT_EQ(out.info, group_info(out.state));
    // These three kinds advance the state, an application message too, since reading it uses up a
    // key.
    if (row.kind == "app" || row.kind == "proposal" || row.kind == "commit") {
      EXPECT_EQ(out.sender, person(row.sender).sid());
      EXPECT_NE(out.state, state);
    } else {
      EXPECT_EQ(out.sender, "");
      // Own, invalid and stale messages are reported without an exception and must leave the state
      // byte for byte as it was.
      EXPECT_EQ(out.state, state);
      EXPECT_EQ(out.info, before);
    }
  }
}

TEST_F(Processing, WhatTheOutcomesCarry) {
  const Bytes& state = person(4).state;
  const GroupProcessed app =
      group_process(state, group_encrypt(person(1).state, person(1).seed(), {}).message);
  EXPECT_EQ(app.data, Bytes{});
  EXPECT_EQ(app.epoch, 2);

  // Late messages of a kept epoch are still read, with their own epoch.
  const GroupProcessed late =
      group_process(state, group_encrypt(earlier[3], person(3).seed(), as_bytes("late")).message);
  EXPECT_EQ(late.kind, "app");
  EXPECT_EQ(late.data, to_bytes(as_bytes("late")));
  EXPECT_EQ(late.epoch, 1);
  EXPECT_EQ(late.sender, person(3).sid());

  const pb::AdminProposal rename{"p-1", "rename", "", {}, false, "新名", 0};
  const GroupProcessed renamed = group_process(
      state,
      group_commit_proposal(person(0).state, person(0).seed(), approvals(rename, {0, 1, 2}), kNow).commit);
  // The approved proposal is handed out as its encoded record, and its id is added to the executed
  // list.
  EXPECT_EQ(renamed.proposal, encode_admin_proposal_pb(rename));
  EXPECT_EQ(renamed.info.name, "新名");
  EXPECT_EQ(renamed.info.executed, std::vector<std::string>{"p-1"});
  EXPECT_EQ(renamed.info.epoch, 3);

  // Applied to the same starting state as the rename, not on top of it. The receiver is the member
  // being removed.
  const pb::AdminProposal removal{"p-2", "remove_member", person(4).sid(), {}, false, "", 0};
  const GroupProcessed removed = group_process(
      state,
      group_commit_proposal(person(0).state, person(0).seed(), approvals(removal, {0, 1, 2}), kNow).commit);
  EXPECT_EQ(removed.kind, "commit");
  EXPECT_EQ(removed.commit_kind, "proposal");
  // A member still learns of its own removal through an ordinary commit outcome; afterwards the
  // group is inactive and has no relay_auth.
  EXPECT_TRUE(removed.self_removed);
  EXPECT_FALSE(removed.info.active);
  EXPECT_TRUE(removed.info.relay_auth.empty());
}

TEST_F(Processing, MessagesThatCannotBeHandled) {
  const Bytes& state = person(4).state;
  const auto process = [&](const Bytes& message) {
    return failure_of([&] { group_process(state, message); });
  };
  // Too short to decode at all, whereas the next two decode as MLS messages of a kind that is not
  // sent to a group.
  EXPECT_EQ(process({0x00, 0x01, 0x00}), "群消息格式错误");
  EXPECT_EQ(process(group_create(person(0).seed(), person(0).member.identity(), gid, "群",
                                 {key_package(5), key_package(6)}, false, kNow)
                        .welcome),
            "不是群消息");
  EXPECT_EQ(process(encode_mls(mls::MlsMessage{mls::tls_decode<mls::KeyPackage>(key_package(5))})),
            "不是群消息");

  // A commit of the epoch after this one.
  mls::Group ahead = group_of(person(1));
  // Merging the first commit takes this copy to epoch 3, so the second commit is framed there
  // while the receiver is still at epoch 2. Unlike a stale message, a future one throws.
  ahead.commit().force_path().stage(signer_of(person(1)), kNow);
  ahead.merge_pending_commit();
  const Bytes future = encode_mls(ahead.commit().force_path().stage(signer_of(person(1)), kNow).commit);
  EXPECT_TRUE(process(future).starts_with("处理群消息失败："));
  // The message would fail as well, so this shows that the state is decoded first.
  EXPECT_EQ(failure_of([&] { group_process(Bytes{0xff}, future); }), "群状态格式错误");
}

TEST_F(Processing, ARunTakesApplicationMessagesUpToTheFirstOtherOneAndLeavesTheStateOfOneByOne) {
  const std::size_t receiver = 4;
  const auto text = [&](std::size_t sender, const char* plain) {
    const GroupSent sent = group_encrypt(person(sender).state, person(sender).seed(), as_bytes(plain));
    // Keeping the new state moves the sender's ratchet on. Two texts made from the same state
    // would use the same message key, and the second could not be read after the first.
    person(sender).state = sent.state;
    return sent.message;
  };
  const auto tampered = [&](std::size_t sender) {
    Bytes message = text(sender, "tampered");
    message.back() ^= 0x01;  // the ciphertext's tag
    return message;
  };
  struct Case {
    std::string name;
    std::vector<Bytes> messages;
    // How many leading messages the run handles; the first one it cannot take as an application
    // message is left for the caller.
    std::size_t taken;
  };
  // The braces evaluate their elements left to right, so each sender's messages are made in the
  // order listed. Senders' states carry on from case to case, and later cases therefore start with
  // gaps in the message counters, which the receiver has to skip over.
  const std::vector<Case> cases = {
      {"texts of several members", {text(1, "a"), text(2, "b"), text(1, "c"), text(3, "")}, 4},
      {"a request to leave ends the run",
       {text(1, "a"), text(2, "b"), group_leave(person(3).state, person(3).seed()).message, text(1, "c")}, 2},
      {"a commit first", {group_self_update(person(1).state, person(1).seed(), kNow).commit, text(1, "a")}, 0},
      {"bytes that are no message", {text(2, "a"), {0x00, 0x01}, text(2, "b")}, 1},
      {"an own message", {text(1, "a"), text(receiver, "me"), text(1, "b")}, 1},
      {"a message that does not decrypt", {text(1, "a"), tampered(2), text(2, "b")}, 1},
      {"a late message of the kept epoch",
       {text(1, "a"), group_encrypt(earlier[3], person(3).seed(), as_bytes("late")).message}, 2},
      {"nothing", {}, 0},
  };

  // Taken after the cases are built, because the own message among them has advanced the
  // receiver's state.
  const Bytes& state = person(receiver).state;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const GroupRun run = group_process_run(state, test.messages);
    ASSERT_EQ(run.processed.size(), test.taken);
    // The reference: the same messages handled singly, each from the state the one before it left.
    Bytes one_by_one = state;
    for (std::size_t i = 0; i < test.taken; ++i) {
      const GroupProcessed alone = group_process(one_by_one, test.messages[i]);
      one_by_one = alone.state;
      EXPECT_EQ(run.processed[i].kind, "app");
      EXPECT_EQ(run.processed[i].sender, alone.sender);
      EXPECT_EQ(run.processed[i].data, alone.data);
      EXPECT_EQ(run.processed[i].epoch, alone.epoch);
      // The entries of a run carry no state; only run.state at the end does.
      EXPECT_TRUE(run.processed[i].state.empty());
    }
    // Also shows that the message that ended the run left no trace, even one that failed to
    // decrypt. With nothing taken, the result is the input state.
    EXPECT_EQ(run.state, one_by_one);
  }
  // A state that does not decode is refused even when there are no messages.
  EXPECT_EQ(failure_of([&] { group_process_run(Bytes{0xff}, {}); }), "群状态格式错误");
}

TEST_F(Processing, DeparturesAreStoredThenCommittedByAnotherMember) {
  EXPECT_EQ(failure_of([&] { group_commit_leave(person(1).state, person(1).seed(), kNow); }),
            "没有待提交的退群提案");
  const GroupSent leave = group_leave(person(3).state, person(3).seed());
  // The leaver holds its own request, but it is not one the leaver may commit; another member has
  // to.
  EXPECT_EQ(failure_of([&] { group_commit_leave(leave.state, person(3).seed(), kNow); }),
            "没有待提交的退群提案");
  // The leaver must keep this state, since its own message would come back as "own" and change
  // nothing.
  person(3).state = leave.state;
  for (const auto& [index, seen] : deliver(3, leave.message)) EXPECT_EQ(seen.kind, "proposal") << index;

  // Person 1 can commit now because deliver has put the proposal into its state; the same call
  // failed at the start of the test.
  const auto seen = commit(1, group_commit_leave(person(1).state, person(1).seed(), kNow));
  for (std::size_t index : {0u, 2u, 4u}) {
    EXPECT_EQ(seen.at(index).kind, "commit");
    EXPECT_EQ(seen.at(index).commit_kind, "leave");
    EXPECT_EQ(seen.at(index).leaver, person(3).sid());
    EXPECT_FALSE(seen.at(index).self_removed);
  }
  // The leaver processes the commit too and finds itself removed.
  EXPECT_TRUE(seen.at(3).self_removed);
  EXPECT_FALSE(group_info(person(3).state).active);
  EXPECT_EQ(members, (std::vector<std::size_t>{0, 1, 2, 4}));
  expect_agreement();
  EXPECT_EQ(info(0).members.size(), 4u);
}

}  // namespace
}  // namespace velaro::group
