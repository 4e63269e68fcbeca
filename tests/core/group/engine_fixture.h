#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <vector>

#include "group/commits.h"
#include "group/creation.h"
#include "group/extension_list.h"
#include "group/group_state.h"
#include "group/key_packages.h"
#include "group/messages.h"
#include "group/mls_failures.h"
#include "group/payload_pb.h"
#include "group/processing.h"
#include "group/votes.h"
#include "members_fixture.h"
#include "mls/signer.h"
#include "test_member.h"

namespace velaro::group::testing {

// An hour after the device keys were certified.
inline constexpr std::uint64_t kNow = static_cast<std::uint64_t>(kCreated) + 3600;

// The engine's functions, at the fixed time.
struct EngineFunctions {
  static GroupProcessed process(ByteView state, ByteView message) { return group_process(state, message); }
  static Bytes merge(ByteView state) { return group_merge_pending(state); }
  static GroupInfo info(ByteView state) { return group_info(state); }
};

// A member's signer and its group as the MLS layer holds it, for messages
// that the engine would not make.
inline mls::Signer signer_of(const Participant& p) { return mls::Signer::from_seed(p.seed()); }
inline mls::Group group_of(const Participant& p) { return load_group(p.state); }

// The group that the first `size` people form, made by person 0 with the
// others as invitees in order: persons 0, 1 and 2 are its admins.
class EngineFixture : public MembersFixture<EngineFunctions> {
 protected:
  const Bytes gid = Bytes(16, 0x47);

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
};

}  // namespace velaro::group::testing
