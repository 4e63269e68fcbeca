/*
 * Tests the text an admin signs to approve a proposal and the check that a set of such approvals
 * is enough. sign_vote builds the text from the group id and the encoded proposal and signs it
 * with the device key. check_approvals then matches each signer against both the roles and the
 * member table, verifies the signature with the device key from the leaf, and returns the decoded
 * proposal.
 */
#include "group/votes.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "encoding/hex.h"
#include "support/failure.h"
#include "test_member.h"

namespace velaro::group {
namespace VELARO_FILE_SCOPE {

using testing::TestMember;
using testing::TestTree;
using velaro::testing::failure_of;

Bytes h(std::string_view text) { return *hex_decode(text); }

const Bytes kGid = h("0102030405060708090a0b0c0d0e0f10");
// AdminProposal {proposal_id "p-1", type "rename", text "新名"}.
const Bytes kProposal = h("0a03702d31120672656e616d653206e696b0e5908d");
// The same record with its fields in another order.
const Bytes kReordered = h("3206e696b0e5908d0a03702d31120672656e616d65");
// The two literals join into one string, so the first line reads im/group-vote/v1. Lines two and
// four are 32-byte digests, of the group id and of the proposal, in base64url without padding.
const char* const kVoteText =
    "im/group-vote/"
    "v1\nXfur7t8xi_M8CSfEPXYw9RuC81F0AwE1T6PX_FHwEy4\np-1\n3IoRqx3jmt0mdCgWcI3s-A637O-gKRQm4lanJO-pv6Y";

TEST(VoteText, FourLinesOverTheDigestsOfTheExactBytes) {
  const std::string text = vote_sign_text(kGid, "p-1", kProposal);
  EXPECT_EQ(text, kVoteText);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
  // The offset comes from the first text but fits here too, since both texts share their first
  // three lines. The proposal means the same, yet its other byte order gives another digest.
  EXPECT_EQ(vote_sign_text(kGid, "p-1", kReordered).substr(text.rfind('\n') + 1),
            "gjj4sgPo0r9JW3d8YxEs8pxmHkYsKgfoW8Aa51amexk");
}

TEST(VoteText, SignedWithTheDeviceKey) {
  const TestMember alice{0x41};
  const Bytes sig = sign_vote(alice.device.dk_seed, kGid, kProposal);
  ASSERT_EQ(sig.size(), 64u);
  // Checked against the literal, so the signature covers exactly that text.
  EXPECT_TRUE(crypto::ed25519_verify_strict(alice.device.dk_pub, as_bytes(kVoteText), sig));

  // The seed is one byte short here as well, but the proposal is decoded first, since the id for
  // the text is read from it.
  EXPECT_EQ(failure_of([&] { sign_vote(Bytes(31, 0), kGid, h("0a05")); }), "提案格式错误");
  EXPECT_EQ(failure_of([&] { sign_vote(Bytes(31, 0), kGid, kProposal); }),
            "Ed25519 种子 长度应为 32 字节，实际 31");
}

// Three admins (alice, bob, carol) and two members (dave, erin); frank is in
// the roles as an admin but has no leaf.
class Approvals : public ::testing::Test {
 protected:
  pb::Approval approval(const TestMember& signer, ByteView proposal = kProposal, ByteView gid = kGid) const {
    return {signer.sid, sign_vote(signer.device.dk_seed, gid, proposal)};
  }
  // Returns the failure text, or "(no error)" when the approvals pass.
  std::string check(std::vector<pb::Approval> list, bool single = false, std::string id = "p-1",
                    Bytes proposal = kProposal) const {
    const pb::Approvals approvals{std::move(id), std::move(proposal), std::move(list)};
    return failure_of([&] { check_approvals(kGid, approvals, table, roles, single); });
  }

  // The members below are initialised in this order and each builds on those before it: the tree
  // on the people, the table on the tree. Moving one up would use it unbuilt.
  TestMember alice{0x51}, bob{0x52}, carol{0x53}, dave{0x54}, erin{0x55}, frank{0x56};
  TestTree tree{&alice, &bob, &carol, &dave, &erin};
  MemberTable table = tree.table();
  std::vector<pb::Member> roles{{alice.sid, 0, true}, {bob.sid, 1, true},   {carol.sid, 2, true},
                                {dave.sid, 3, false}, {erin.sid, 4, false}, {frank.sid, 5, true}};
};

TEST_F(Approvals, ThreeAdminsOrOneInASingleOwnerGroup) {
  const pb::Approvals three{"p-1", kProposal, {approval(alice), approval(bob), approval(carol)}};
  const pb::AdminProposal proposal = check_approvals(kGid, three, table, roles, false);
  EXPECT_EQ(proposal, (pb::AdminProposal{"p-1", "rename", "", {}, false, "新名", 0}));

  // One approval short of the three required; a single-owner group needs only one, but never none.
  EXPECT_EQ(check({approval(alice), approval(bob)}), "同意的管理员不足 3 人");
  EXPECT_EQ(check({approval(alice)}, true), "(no error)");
  EXPECT_EQ(check({}, true), "同意的管理员不足 1 人");
}

TEST_F(Approvals, EachApproverOnceAndOnlyCurrentAdmins) {
  // Three different admins signed, so the count would do; one repeated signer still refuses the
  // whole set.
  EXPECT_EQ(check({approval(alice), approval(bob), approval(alice), approval(carol)}), "同一管理员签了两次");
  EXPECT_EQ(check({approval(alice), approval(dave), approval(bob), approval(carol)}), "签名人不是当前管理员");
  // In neither the roles nor the tree, and the roles are what the message speaks of, so they are
  // checked before the leaf. Frank passes that step and fails at the leaf.
  const TestMember stranger{0x57};
  EXPECT_EQ(check({approval(stranger)}, true), "签名人不是当前管理员");
  EXPECT_EQ(check({approval(frank)}, true), "签名人不在群里");
}

TEST_F(Approvals, ForgedSignaturesAreRefused) {
  pb::Approval wrong_key = approval(bob);
  wrong_key.sid = alice.sid;
  pb::Approval truncated = approval(alice);
  truncated.sig.pop_back();
  // The first is bob's signature under alice's SID. The next two are alice's own over reordered
  // proposal bytes and over another group id. The last is cut to 63 bytes and gets a message of
  // its own.
  const struct {
    pb::Approval forged;
    const char* failure;
  } cases[] = {
      {wrong_key, "管理员同意签名：签名校验失败"},
      {approval(alice, kReordered), "管理员同意签名：签名校验失败"},
      {approval(alice, kProposal, h("ff")), "管理员同意签名：签名校验失败"},
      {truncated, "管理员同意签名：签名长度不对"},
  };
  // Three approvals each time, with the forged one between two good ones, so the failure comes
  // from the signature and not from the count.
  for (const auto& c : cases) EXPECT_EQ(check({approval(carol), c.forged, approval(bob)}), c.failure);
}

TEST_F(Approvals, TheProposalMustDecodeAndCarryTheSameId) {
  EXPECT_EQ(check({approval(alice)}, true, "p-2"), "提案 ID 不一致");
  // Alice signed other bytes than these, but the format is what fails, so the proposal is decoded
  // before signatures are looked at.
  EXPECT_EQ(check({approval(alice)}, true, "p-1", h("0a05")), "提案格式错误");
}

}  // namespace
}  // namespace velaro::group
