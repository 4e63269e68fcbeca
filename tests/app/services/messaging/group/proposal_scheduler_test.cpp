#include "services/messaging/group/proposal_scheduler.h"

#include <gtest/gtest.h>

#include <functional>

#include "group_fixture.h"
#include "runtime/virtual_clock.h"

namespace velaro::app::messaging {
namespace VELARO_FILE_SCOPE {

using models::Group;
using models::GroupProposal;
using testing::groupOf;
using testing::member;

constexpr std::int64_t now = 1'750'000'000;

// Five members, three admins; "p" has all three approvals, "q" one.
Group schedulingGroup() {
  Group group = groupOf(5, 3);
  GroupProposal passed{
      .id = "p", .type = models::ProposalType::rename, .proposer = member(0), .expires = now + 10};
  for (int i = 0; i < 3; ++i) passed.approvals.insertOrAssign(member(i), "sig");
  GroupProposal open{
      .id = "q", .type = models::ProposalType::rename, .proposer = member(0), .expires = now + 10};
  open.approvals.insertOrAssign(member(0), "sig");
  group.proposals.insertOrAssign("p", passed);
  group.proposals.insertOrAssign("q", open);
  return group;
}

TEST(PlanDue, PassedProposalsWaitFiveMinutesBeforeAnyAdminExecutesThem) {
  struct Case {
    const char* name;
    QString own;
    std::optional<std::int64_t> seenPassed;  // passedAt of "p" before the run
    QStringList submit;
    bool recheck;
    std::optional<std::int64_t> seenAfter;
  };
  const Case cases[] = {
      {"first seen now", member(1), std::nullopt, {}, true, now},
      {"seen 299 s ago", member(1), now - 299, {}, true, now - 299},
      {"seen 300 s ago", member(1), now - 300, {"p"}, false, now - 300},
      {"not an admin", member(4), std::nullopt, {}, false, std::nullopt},
  };
  for (const Case& c : cases) {
    const Group group = schedulingGroup();
    QHash<QString, std::int64_t> passedAt;
    if (c.seenPassed) passedAt.insert("p", *c.seenPassed);
    const DuePlan plan = planDue({.group = group, .ownSid = c.own, .now = now}, passedAt);
    EXPECT_EQ(plan.submit, c.submit) << c.name;
    EXPECT_EQ(plan.recheck, c.recheck) << c.name;
    EXPECT_EQ(passedAt.contains("p") ? std::optional(passedAt.value("p")) : std::nullopt, c.seenAfter)
        << c.name;
    EXPECT_FALSE(passedAt.contains("q")) << c.name;
  }
}

TEST(PlanDue, ExpiredAndDeletedGroupsPlanNothing) {
  Group group = schedulingGroup();
  QHash<QString, std::int64_t> passedAt{{"p", now - 1000}};
  DuePlan plan = planDue({.group = group, .ownSid = member(1), .now = now + 10}, passedAt);
  EXPECT_TRUE(plan.submit.isEmpty());
  EXPECT_FALSE(plan.recheck);

  group.dropped = true;
  group.leaveSentAt = now - 1000;
  plan = planDue({.group = group, .ownSid = member(1), .now = now, .pendingLeave = now - 1000}, passedAt);
  EXPECT_TRUE(plan.submit.isEmpty());
  EXPECT_FALSE(plan.commitLeave || plan.resendLeave || plan.recheck);
}

TEST(PlanDue, LeavesAreCommittedOrResentAfterFiveMinutes) {
  struct Case {
    const char* name;
    std::optional<std::int64_t> pendingLeave;
    std::int64_t leaveSentAt;
    bool commitLeave, resendLeave, recheck;
  };
  const Case cases[] = {
      {"nothing pending", std::nullopt, 0, false, false, false},
      {"another's leave 299 s old", now - 299, 0, false, false, true},
      {"another's leave 300 s old", now - 300, 0, true, false, false},
      {"own leave 299 s old", std::nullopt, now - 299, false, false, true},
      {"own leave 300 s old", std::nullopt, now - 300, false, true, false},
  };
  for (const Case& c : cases) {
    Group group = groupOf(5, 3);
    group.leaveSentAt = c.leaveSentAt;
    QHash<QString, std::int64_t> passedAt;
    const DuePlan plan =
        planDue({.group = group, .ownSid = member(4), .now = now, .pendingLeave = c.pendingLeave}, passedAt);
    EXPECT_EQ(plan.commitLeave, c.commitLeave) << c.name;
    EXPECT_EQ(plan.resendLeave, c.resendLeave) << c.name;
    EXPECT_EQ(plan.recheck, c.recheck) << c.name;
  }
}

TEST(RecheckTimers, OneTimerPerGroupFiringAfterFiveMinutes) {
  VirtualClock clock;
  RecheckTimers rechecks(clock);
  QStringList fired;
  rechecks.arm("g1", [&] { fired.append("g1 first"); });
  rechecks.arm("g1", [&] { fired.append("g1 second"); });
  clock.advance(100'000);
  rechecks.arm("g2", [&] { fired.append("g2"); });
  clock.advance(199'999);
  EXPECT_TRUE(fired.isEmpty());
  EXPECT_TRUE(rechecks.armed("g1"));
  clock.advance(1);
  EXPECT_EQ(fired, QStringList{"g1 first"});
  EXPECT_FALSE(rechecks.armed("g1"));
  clock.advance(100'000);
  EXPECT_EQ(fired, (QStringList{"g1 first", "g2"}));
}

TEST(RecheckTimers, RearmsFromItsOwnCallbackAndCancels) {
  VirtualClock clock;
  RecheckTimers rechecks(clock);
  int runs = 0;
  std::function<void()> again = [&] {
    if (++runs < 3) rechecks.arm("g", again);
  };
  rechecks.arm("g", again);
  clock.advance(900'000);
  EXPECT_EQ(runs, 3);

  rechecks.arm("g", [&] { ++runs; });
  rechecks.cancel("g");
  clock.advance(300'000);
  EXPECT_EQ(runs, 3);
  EXPECT_EQ(clock.pendingTimers(), 0);
}

}  // namespace
}  // namespace velaro::app::messaging
