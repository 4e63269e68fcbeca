/*
 * Checks group rules by calling them directly with hand-made values, so no relay or running engine
 * is involved. An item first gets an outcome, from the native result or from comparing epochs, and
 * that outcome together with the item's kind picks the action. The other tests cover which items
 * are skipped before processing, the notes made from the member lists before and after a commit,
 * and the second at which a key update falls due.
 */
#include <gtest/gtest.h>

#include "group_fixture.h"
#include "services/messaging/group/group_messenger.h"
#include "services/messaging/group/process_outcome.h"

// The group engine's rules that need no relay: what an item's outcome does,
// the membership notes and the weekly key update.
namespace velaro::app::messaging {
namespace VELARO_FILE_SCOPE {

using testing::groupOf;
using testing::member;

TEST(ProcessOutcome, TheNativeOutcomeAndTheItemKindDecideTheAction) {
  struct Case {
    const char* itemKind;
    std::optional<QString> outcome;
    ProcessAction action;
  };
  // The same outcome can lead to different actions: "invalid" ends the group for a commit, while
  // an app item or a proposal with it is just kept. A commit without an outcome is kept too.
  const std::vector<Case> cases{
      {"app", "app", ProcessAction::handApp},
      {"proposal", "proposal", ProcessAction::leaveProposal},
      {"commit", "commit", ProcessAction::applyCommit},
      {"commit", "own", ProcessAction::mergeOwn},
      {"app", "own", ProcessAction::keep},
      {"commit", "invalid", ProcessAction::endAbnormal},
      {"app", "invalid", ProcessAction::keep},
      {"proposal", "invalid", ProcessAction::keep},
      {"commit", "stale", ProcessAction::keep},
      {"commit", std::nullopt, ProcessAction::keep},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(test.itemKind) + " / " + test.outcome.value_or("none").toStdString());
    EXPECT_EQ(actionFor(test.itemKind, test.outcome), test.action);
  }
}

// The item's epoch comes second and the group's third. An item of epoch 4 in a group at 5 gets no
// outcome, so a commit among them is kept; at 5 or 6 it becomes "invalid", which for a commit ends
// the group. A native result wins over this comparison.
TEST(ProcessOutcome, WithoutANativeResultAnOlderItemIsNoneAndACurrentOneInvalid) {
  EXPECT_EQ(outcomeOf(std::nullopt, 4, 5), std::nullopt);
  EXPECT_EQ(outcomeOf(std::nullopt, 5, 5), "invalid");
  EXPECT_EQ(outcomeOf(std::nullopt, 6, 5), "invalid");
  EXPECT_EQ(outcomeOf(QStringLiteral("stale"), 4, 5), "stale");
}

// The join epoch itself is still processed: with a join at 3, epoch 2 is skipped and 3 is not.
// Being gone skips an app item but not a commit.
TEST(ProcessOutcome, ItemsBeforeTheJoinAndGoneAppItemsAreNotProcessed) {
  EXPECT_TRUE(skippedUnprocessed({.kind = "commit", .epoch = 2}, 3));
  EXPECT_FALSE(skippedUnprocessed({.kind = "commit", .epoch = 3}, 3));
  EXPECT_TRUE(skippedUnprocessed({.kind = "app", .epoch = 3, .gone = true}, 3));
  EXPECT_FALSE(skippedUnprocessed({.kind = "commit", .epoch = 3, .gone = true}, 3));
}

TEST(MemberNotes, JoinsInTheNewOrderThenDeparturesInTheOldWithTheRightWording) {
  const QString unknown = QStringLiteral("未知用户");
  models::OrderedMap<QString, QString> before;
  before.insertOrAssign(member(0), "Own");
  before.insertOrAssign(member(1), "Leaver");
  before.insertOrAssign(member(2), unknown);
  before.insertOrAssign(member(3), "Removed");
  // Member 5 is listed before member 4 so that the notes must follow this list's order rather than
  // the members' numbering.
  const QList<GroupMember> after{{.sid = member(0)}, {.sid = member(5)}, {.sid = member(4)}};
  const auto nameNow = [](const QString& sid) { return sid == member(4) ? QStringLiteral("Newcomer") : QStringLiteral("未知用户"); };
  const QList<MemberNote> notes =
      memberNotes(before, after, nameNow, {.ownSid = member(0), .commitKind = "proposal", .leaver = member(1), .epoch = 9});
  QStringList texts;
  for (const MemberNote& note : notes) texts.append(note.text);
  EXPECT_EQ(texts, (QStringList{"一位新成员加入了群", "Newcomer 加入了群", "Leaver 退出了群", "一位成员被移出了群",
                                "Removed 被移出了群"}));
  EXPECT_EQ(notes[2].id, "part-9-" + member(1));
  EXPECT_EQ(notes[1].sid, member(4));

  // Without a named leaver, the commit kind alone decides the wording. Members 1, 2 and 3 are
  // missing from the new list, hence three notes.
  const QList<MemberNote> leaving =
      memberNotes(before, {{.sid = member(0)}}, nameNow, {.ownSid = member(0), .commitKind = "leave", .epoch = 9});
  ASSERT_EQ(leaving.size(), 3);
  EXPECT_EQ(leaving[2].text, "Removed 退出了群") << "a leave commit names every departure a leave";
  EXPECT_EQ(leaving[1].text, "一位成员退出了群");
}

TEST(KeyUpdateDue, AWeekAfterTheLastUpdateAtAStableOffsetOfUnderADay) {
  models::Group group = groupOf(3);
  group.gid = QStringLiteral("gid-one");
  const std::int64_t first = GroupMessenger::keyUpdateDue(group, "sid-a");
  // The offset runs from 0 to 86,399 seconds, so the bounds are 604,800 and 604,800 + 86,399 =
  // 691,199.
  EXPECT_GE(first, 604'800);
  EXPECT_LE(first, 691'199);
  EXPECT_EQ(GroupMessenger::keyUpdateDue(group, "sid-a"), first);
  group.keyUpdatedAt = 1'000;
  EXPECT_EQ(GroupMessenger::keyUpdateDue(group, "sid-a"), first + 1'000);
  // h over "ab" + "c": ((97·31 + 98)·31 + 99) mod 86,400.
  group.gid = QStringLiteral("c");
  group.keyUpdatedAt = 0;
  // The hash gives 96,354, which leaves 9,954 after the modulo, so the update is due at 614,754.
  // The SID is hashed before the group id.
  EXPECT_EQ(GroupMessenger::keyUpdateDue(group, "ab"), 604'800 + (((97 * 31 + 98) * 31 + 99) % 86'400));
}

}  // namespace
}  // namespace velaro::app::messaging
