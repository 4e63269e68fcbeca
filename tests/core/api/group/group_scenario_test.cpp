// A group's life through the API functions, as the application drives them:
// invitations, Welcome and joining, messages, a self update, a departure,
// every admin proposal voted on and committed, and a single-owner group.
#include <gtest/gtest.h>

#include <vector>

#include "api/group/key_packages.h"
#include "api/group/membership.h"
#include "api/group/messages.h"
#include "api/group/payload.h"
#include "api/group/votes.h"
#include "core/group/members_fixture.h"
#include "crypto/random.h"
#include "support/failure.h"

namespace velaro::api {
namespace VELARO_FILE_SCOPE {

using velaro::testing::failure_of;

// The functions that the shared fixture is given as its template argument. They turn its plain
// arguments into the argument structs of the API.
struct ApiFunctions {
  static GroupProcessed process(const Bytes& state, const Bytes& message) {
    return group_process({.state = state, .message = message});
  }
  static Bytes merge(const Bytes& state) { return group_merge_pending(state); }
  static GroupInfo info(const Bytes& state) { return group_info(state); }
};

// Adds the steps of a group's life to the fixture. Each person's `state` holds the latest state
// that person has, and `members` the indexes of those in the group. The API functions take a state
// as input and return the new one, so each step here must store what it gets back, or the next
// step would start from an outdated state.
class GroupScenario : public group::testing::MembersFixture<ApiFunctions> {
 protected:
  // googletest builds a new fixture for each test, so each test works with its own random id.
  const Bytes gid = crypto::random_bytes(32);

  // Makes a key package for a person and returns its public part. The matching store goes into the
  // person's `state`, where `join` looks for it, and replaces whatever was there. For someone
  // already in a group, the caller has to put the group state aside first.
  Bytes invite(std::size_t index, bool single_capable = true) {
    auto& p = person(index);
    KeyPackageOut out = single_capable ? group_key_package(p.seed(), p.member.identity())
                                       : group_key_package_without_single(p.seed(), p.member.identity());
    EXPECT_EQ(group_key_package_sid(out.key_package), p.sid());
    EXPECT_EQ(group_key_package_supports_single(out.key_package), single_capable);
    p.state = std::move(out.state);
    // A member of a local object is not moved by a plain return, so the move is spelled out to
    // avoid a copy.
    return std::move(out.key_package);
  }

  // Needs an `invite` of the same person before it, and the commit that used that key package. The
  // key package store in `state` is used for joining and then replaced by the group state.
  void join(std::size_t index, const GroupOut& commit) {
    const GroupOut joined =
        group_join({.kp_state = person(index).state, .gid_raw = gid, .welcome = commit.welcome});
    // The newcomer must arrive at the same relay value that the commit announced as the next one.
    EXPECT_EQ(joined.relay_auth, commit.next_relay_auth);
    person(index).state = joined.state;
    members.push_back(index);
  }

  // Person 0 founds the group and persons 1 to size - 1 are invited. With a size of 5, four key
  // packages go in and `members` ends as 0, 1, 2, 3, 4.
  void create(std::size_t size, bool single) {
    std::vector<Bytes> key_packages;
    for (std::size_t i = 1; i < size; ++i) key_packages.push_back(invite(i));
    const GroupOut created = group_create({.dk_seed = SecretBytes::copy_of(person(0).seed()),
                                           .identity = person(0).member.identity(),
                                           .gid_raw = gid,
                                           .name = "同学",
                                           .key_packages = key_packages,
                                           .single = single});
    // The new group comes back with its first commit pending. The founder's own state has to be
    // merged before it can be used with the members who join from the Welcome.
    person(0).state = group_merge_pending(created.state);
    // Set before the loop, because `join` appends to the list.
    members = {0};
    for (std::size_t i = 1; i < size; ++i) join(i, created);
  }

  // The proposal goes round, the admins vote for it, and `committer`
  // carries it out with their approvals.
  GroupOut decide(GroupPayload proposal, std::size_t committer, const std::vector<std::size_t>& voters) {
    // Encoded once and used for signing, checking and committing alike. A vote signature covers a
    // digest of these bytes, so each step has to see the same ones.
    const Bytes bytes = encode_group_payload("admin_proposal", proposal);
    GroupPayload approvals{.proposal_id = proposal.proposal_id, .proposal = bytes};
    for (std::size_t voter : voters) {
      const GroupPayload vote{
          .proposal_id = proposal.proposal_id,
          .approve = true,
          .sig = group_vote_sign(
              {.dk_seed = SecretBytes::copy_of(person(voter).seed()), .gid_raw = gid, .proposal = bytes})};
      // The vote passes through its wire form, so the signature checked and collected below is the
      // decoded one.
      const GroupPayload received =
          decode_group_payload("admin_vote", encode_group_payload("admin_vote", vote));
      // Each member checks the vote against their own state. A refusal is thrown, so it ends the
      // test without an expectation here.
      for (std::size_t index : members)
        group_check_vote({.state = person(index).state,
                          .proposal = bytes,
                          .sid = person(voter).sid(),
                          .sig = received.sig});
      approvals.approvals.push_back({person(voter).sid(), received.sig});
    }
    // The list of approvals is encoded as "group_dissolve" for each type of proposal, carrying the
    // proposal's id, its bytes and the signed votes.
    return group_commit_proposal({.state = person(committer).state,
                                  .dk_seed = SecretBytes::copy_of(person(committer).seed()),
                                  .approvals = encode_group_payload("group_dissolve", approvals)});
  }

  // Carries out the proposal; every member sees the commit that executed it.
  void execute(const GroupPayload& proposal, std::size_t committer, const std::vector<std::size_t>& voters) {
    const GroupOut out = decide(proposal, committer, voters);
    // `commit` gives back what the members saw, keyed by their index.
    for (const auto& [index, seen] : commit(committer, out)) {
      EXPECT_EQ(seen.kind, "commit") << index;
      EXPECT_EQ(seen.commit_kind, "proposal") << index;
      EXPECT_EQ(seen.sender, person(committer).sid()) << index;
      // Compared with a fresh encoding of the same payload, which works only because encoding
      // equal values gives equal bytes.
      EXPECT_EQ(seen.proposal, encode_group_payload("admin_proposal", proposal)) << index;
    }
  }

  // Reads the state of the first member alone, so the answer speaks for the group only once
  // `expect_agreement` has passed.
  std::vector<std::string> admins() {
    std::vector<std::string> sids;
    for (const GroupMember& member : info(members.front()).members)
      if (member.admin) sids.push_back(member.sid);
    return sids;
  }
};

TEST_F(GroupScenario, FiveMembersLiveThroughEveryKindOfChange) {
  create(5, false);
  expect_agreement();

  // Loops over a copy of `members`, so the list being walked stays fixed whatever happens to the
  // original.
  for (std::size_t sender : std::vector<std::size_t>(members)) {
    const std::string text = "你好 " + std::to_string(sender);
    const GroupSent sent = group_encrypt({.state = person(sender).state,
                                          .dk_seed = SecretBytes::copy_of(person(sender).seed()),
                                          .plaintext = to_bytes(as_bytes(text))});
    // Encrypting gives the sender a new state too, and it is stored before the message is
    // delivered.
    person(sender).state = sent.state;
    for (const auto& [index, seen] : deliver(sender, sent.message)) {
      EXPECT_EQ(seen.kind, "app");
      EXPECT_EQ(seen.sender, person(sender).sid());
      EXPECT_EQ(as_text(seen.data), text);
    }
  }

  for (const auto& [index, seen] : commit(2, group_self_update({.state = person(2).state,
                                             .dk_seed = SecretBytes::copy_of(person(2).seed())})))
    EXPECT_EQ(seen.commit_kind, "self_update") << index;
  expect_agreement();

  // Person 4 leaves; person 3 commits the departure.
  const GroupSent leave =
      group_leave({.state = person(4).state, .dk_seed = SecretBytes::copy_of(person(4).seed())});
  person(4).state = leave.state;
  // Leaving is only proposed by the one who goes. The others see a proposal, and another member
  // has to commit it.
  for (const auto& [index, seen] : deliver(4, leave.message)) EXPECT_EQ(seen.kind, "proposal") << index;
  const auto left = commit(
      3, group_commit_leave({.state = person(3).state, .dk_seed = SecretBytes::copy_of(person(3).seed())}));
  // The leaver learns of the removal from the commit itself, while those who stay are told who
  // left.
  EXPECT_TRUE(left.at(4).self_removed);
  EXPECT_EQ(left.at(0).leaver, person(4).sid());
  EXPECT_EQ(members, (std::vector<std::size_t>{0, 1, 2, 3}));
  expect_agreement();

  // Person 3 is a member but no admin at this point, as the refused vote below shows.
  const std::vector<std::size_t> admins_012{0, 1, 2};
  execute({.proposal_id = "p1", .proposal_type = "rename", .text = "老同学"}, 1, admins_012);
  execute({.proposal_id = "p2", .proposal_type = "announce", .text = "周六聚会"}, 2, admins_012);

  // Votes of a member who is no admin, and forged ones, are refused.
  const Bytes probe =
      encode_group_payload("admin_proposal", {.proposal_id = "p3", .proposal_type = "rename"});
  // The signature is a genuine one by person 3 under his own sid, so the refusal rests on his not
  // being an admin.
  EXPECT_EQ(failure_of([&] {
              group_check_vote({.state = person(0).state,
                                .proposal = probe,
                                .sid = person(3).sid(),
                                .sig = group_vote_sign({.dk_seed = SecretBytes::copy_of(person(3).seed()),
                                                        .gid_raw = gid,
                                                        .proposal = probe})});
            }),
            "签名人不是当前管理员");
  // Here the sid is that of an admin, person 1, but the signature was made with person 3's seed,
  // so the signature check is what fails.
  EXPECT_EQ(failure_of([&] {
              group_check_vote({.state = person(0).state,
                                .proposal = probe,
                                .sid = person(1).sid(),
                                .sig = group_vote_sign({.dk_seed = SecretBytes::copy_of(person(3).seed()),
                                                        .gid_raw = gid,
                                                        .proposal = probe})});
            }),
            "管理员同意签名：签名校验失败");

  // Person 5 is added and joins from the Welcome.
  const GroupOut added = decide(
      {.key_package = invite(5), .proposal_id = "p4", .proposal_type = "add_member", .sid = person(5).sid()},
      0, admins_012);
  // Committed while `members` does not list person 5 yet. The existing members move on first, and
  // `join` then adds the newcomer from the Welcome of the same commit.
  commit(0, added);
  join(5, added);
  expect_agreement();

  // Person 3 comes back with a new key package.
  const Bytes group_state = person(3).state;
  // `invite` overwrites person 3's state with the key package store, so the group state saved
  // above is put back afterwards. He is still a member during the vote and needs the old state to
  // check the votes and to process the commit. The store waits in `store` until he joins again.
  const Bytes renewed = invite(3);
  const Bytes store = person(3).state;
  person(3).state = group_state;
  const GroupOut rejoined = decide({.rejoin = true,
                                    .key_package = renewed,
                                    .proposal_id = "p5",
                                    .proposal_type = "add_member",
                                    .sid = person(3).sid()},
                                   1, admins_012);
  // The old membership of person 3 ends with the very commit that invites him back, so his old
  // state reports a removal.
  EXPECT_TRUE(commit(1, rejoined).at(3).self_removed);
  // From here the old group state is of no more use, and `join` needs the key package store in its
  // place.
  person(3).state = store;
  join(3, rejoined);
  expect_agreement();

  execute({.proposal_id = "p6", .proposal_type = "remove_member", .sid = person(5).sid()}, 2, admins_012);
  execute({.proposal_id = "p7", .proposal_type = "appoint_admin", .sid = person(3).sid()}, 0, admins_012);
  // Person 3 both votes and commits, which works only because p7 made him an admin. Person 0 takes
  // no part in the vote on his own removal as admin.
  execute({.proposal_id = "p8", .proposal_type = "revoke_admin", .sid = person(0).sid()}, 3, {1, 2, 3});
  expect_agreement();

  const GroupInfo info = group_info(person(0).state);
  EXPECT_EQ(info.name, "老同学");
  EXPECT_EQ(info.announcement, "周六聚会");
  // "p3" is missing because it served only for the refused votes and was not committed.
  EXPECT_EQ(info.executed, (std::vector<std::string>{"p1", "p2", "p4", "p5", "p6", "p7", "p8"}));
  EXPECT_EQ(admins(), (std::vector<std::string>{person(1).sid(), person(2).sid(), person(3).sid()}));
  // Five at the start, less person 4, then person 5 added and removed again. Person 3's return
  // leaves the number unchanged, so persons 0 to 3 remain.
  EXPECT_EQ(info.members.size(), 4u);
  EXPECT_FALSE(info.single);
}

TEST_F(GroupScenario, SingleOwnerGroupNeedsOneApproval) {
  // One key package without support for single-owner groups is enough to refuse the whole group,
  // even though person 1's package has it.
  EXPECT_EQ(failure_of([&] {
              group_create({.dk_seed = SecretBytes::copy_of(person(0).seed()),
                            .identity = person(0).member.identity(),
                            .gid_raw = gid,
                            .name = "群",
                            .key_packages = {invite(1), invite(2, false)},
                            .single = true});
            }),
            "对方版本过旧，不支持单群主群");
  // Invites persons 1 and 2 afresh, which replaces the stores left over from the refused attempt.
  create(3, true);
  EXPECT_TRUE(group_info(person(2).state).single);
  // The owner's approval alone carries the proposal in a group of three.
  execute({.proposal_id = "p1", .proposal_type = "rename", .text = "一人"}, 0, {0});
  expect_agreement();
  EXPECT_EQ(group_info(person(1).state).name, "一人");

  const Bytes dissolve =
      encode_group_payload("admin_proposal", {.proposal_id = "p2", .proposal_type = "dissolve"});
  // Built by hand rather than through `decide`, because nothing is committed here: each member
  // only checks the approvals against their own state.
  const GroupPayload approvals{
      .proposal_id = "p2",
      .proposal = dissolve,
      .approvals = {{person(0).sid(), group_vote_sign({.dk_seed = SecretBytes::copy_of(person(0).seed()),
                                                       .gid_raw = gid,
                                                       .proposal = dissolve})}}};
  for (std::size_t index : members)
    EXPECT_NO_THROW(group_check_dissolve(
        {.state = person(index).state, .approvals = encode_group_payload("group_dissolve", approvals)}));
}

}  // namespace
}  // namespace velaro::api
