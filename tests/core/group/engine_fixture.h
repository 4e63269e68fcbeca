#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "group/commits.h"
#include "group/creation.h"
#include "group/group_context.h"
#include "group/group_state.h"
#include "group/key_packages.h"
#include "group/messages.h"
#include "group/mls_step.h"
#include "group/payload_pb.h"
#include "group/processing.h"
#include "group/votes.h"
#include "mls/signer.h"
#include "test_member.h"

namespace velaro::group::testing {

// An hour after the device keys were certified.
inline constexpr std::uint64_t kNow = static_cast<std::uint64_t>(kCreated) + 3600;

struct Participant {
  TestMember member;
  Bytes state;  // the group state, or the key-package store before joining

  explicit Participant(std::uint8_t seed_byte) : member(seed_byte) {}
  ByteView seed() const { return member.device.dk_seed; }
  const std::string& sid() const { return member.sid; }
  mls::Signer signer() const { return mls::Signer::from_seed(seed()); }
  // The member's group as the MLS layer holds it, for messages the engine would not make.
  mls::Group group() const { return load_group(state); }
};

// People 0, 1, 2, … and the group that the first `size` of them form, made
// by person 0 with the others as invitees in order: persons 0, 1 and 2 are
// its admins.
class EngineFixture : public ::testing::Test {
 protected:
  const Bytes gid = Bytes(16, 0x47);
  std::deque<Participant> people;
  std::vector<std::size_t> members;  // who is in the group, in join order

  Participant& person(std::size_t index) {
    while (people.size() <= index) people.emplace_back(static_cast<std::uint8_t>(0x41 + people.size()));
    return people[index];
  }

  // A fresh key package of the person; its store becomes the person's state.
  Bytes key_package(std::size_t index, bool single_capable = true) {
    KeyPackageOut out =
        group_key_package(person(index).seed(), person(index).member.identity(), single_capable, kNow);
    person(index).state = std::move(out.state);
    return std::move(out.key_package);
  }

  // Person 0 creates the group and merges; the invitees join.
  GroupOut create(std::size_t size, bool single = false) {
    std::vector<Bytes> key_packages;
    for (std::size_t i = 1; i < size; ++i) key_packages.push_back(key_package(i));
    GroupOut out =
        group_create(person(0).seed(), person(0).member.identity(), gid, "群", key_packages, single, kNow);
    person(0).state = group_merge_pending(out.state);
    members = {0};
    for (std::size_t i = 1; i < size; ++i) join(i, out.welcome);
    return out;
  }

  void join(std::size_t index, ByteView welcome) {
    person(index).state = group_join(person(index).state, gid, welcome).state;
    members.push_back(index);
  }

  // Every member but the sender processes the message and keeps the result.
  std::map<std::size_t, GroupProcessed> deliver(std::size_t sender, ByteView message) {
    std::map<std::size_t, GroupProcessed> seen;
    for (std::size_t index : members) {
      if (index == sender) continue;
      GroupProcessed processed = group_process(person(index).state, message);
      person(index).state = processed.state;
      seen.emplace(index, std::move(processed));
    }
    return seen;
  }

  // The committer merges its commit once every other member processed it;
  // members whom the commit removed leave the list.
  std::map<std::size_t, GroupProcessed> commit(std::size_t committer, const GroupOut& out) {
    auto seen = deliver(committer, out.commit);
    person(committer).state = group_merge_pending(out.state);
    std::erase_if(members,
                  [&](std::size_t index) { return seen.contains(index) && seen.at(index).self_removed; });
    return seen;
  }

  // The member asks to leave, everyone keeps the request, and `committer`
  // commits it.
  std::map<std::size_t, GroupProcessed> depart(std::size_t leaver, std::size_t committer) {
    const GroupSent leave = group_leave(person(leaver).state, person(leaver).seed());
    person(leaver).state = leave.state;
    deliver(leaver, leave.message);
    return commit(committer, group_commit_leave(person(committer).state, person(committer).seed(), kNow));
  }

  // The proposal's bytes with the approvals of the given people.
  Bytes approvals(const pb::AdminProposal& proposal, std::initializer_list<std::size_t> approvers) {
    const Bytes bytes = encode_admin_proposal_pb(proposal);
    pb::Approvals out{proposal.proposal_id, bytes, {}};
    for (std::size_t index : approvers)
      out.approvals.push_back({person(index).sid(), sign_vote(person(index).seed(), gid, bytes)});
    return encode_approvals_pb(out);
  }

  GroupInfo info(std::size_t index) { return group_info(person(index).state); }

  // Every member sees the same group.
  void expect_agreement() {
    const GroupInfo first = info(members.front());
    for (std::size_t index : members) EXPECT_EQ(info(index), first) << "person " << index;
  }
};

}  // namespace velaro::group::testing
