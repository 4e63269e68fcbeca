/*
 * Follows the member picker from a list of sids to its result: callPickSections groups and filters
 * them by the reading of their names, the offset functions turn the sections into scroll
 * positions, and callPickResult picks out the ticked ones. Names come through a callback, so a
 * fixed table stands behind all the sections built here.
 */
#include <gtest/gtest.h>

#include <QHash>

#include "call_screens/call_member_picker.h"
#include "call_screens/pinyin.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// The odd names are edge cases: " bob" belongs under B despite its leading space, while "" and
// "123" have no letter and land under #.
const QHash<QString, QString> kNames = {
    {"s-zs", "张三"}, {"s-alice", "Alice"}, {"s-123", "123"}, {"s-empty", ""}, {"s-bob", " bob"},
    {"s-zw", "赵伟"},  {"s-al", "艾丽"},     {"s-anna", "anna"}, {"s-zz", "张子"},
};

// A sid outside the table gets an empty name.
QString nameOf(const QString& sid) { return kNames.value(sid); }

// "A: s-1 s-2 | B: s-3", readable when a test fails.
std::string sectionsText(const QList<CallPickSection>& sections) {
  QStringList parts;
  for (const CallPickSection& section : sections) parts.append(section.letter + QStringLiteral(": ") + section.sids.join(u' '));
  return parts.join(QStringLiteral(" | ")).toStdString();
}

QStringList lettersOf(const QList<CallPickSection>& sections) {
  QStringList letters;
  for (const CallPickSection& section : sections) letters.append(section.letter);
  return letters;
}

TEST(CallMemberPicker, SectionsByLetterSortedByReadingHashLast) {
  const QList<CallPickSection> sections =
      callPickSections({}, {"s-zs", "s-alice", "s-123", "s-empty", "s-bob", "s-zw", "s-al", "s-anna", "s-zz"},
                       nameOf, {});
  // "ai li" < "alice" < "anna"; "zhang san" < "zhang zi" < "zhao wei"; "" < "123".
  EXPECT_EQ(sectionsText(sections), "A: s-al s-alice s-anna | B: s-bob | Z: s-zs s-zz s-zw | #: s-empty s-123");
}

TEST(CallMemberPicker, SearchByNameOrInitialsAndJoinedOnceFirst) {
  const QStringList sids = {"s-zs", "s-alice", "s-zw", "s-al", "s-bob"};
  // Matches come back in section order, not in the order of sids: for "al", 艾丽 reads "ai li" and
  // so stands before Alice. "张" finds one sid because s-zz is not among these candidates.
  const struct {
    const char* query;
    QStringList found;
  } cases[] = {
      {"zs", {"s-zs"}},                    // initials of 张三
      {"  ALICE ", {"s-alice"}},           // name, any case, trimmed
      {"张", {"s-zs"}},                    // the name itself
      {"z", {"s-zs", "s-zw"}},             // initials hold z
      {"al", {"s-al", "s-alice"}},         // 艾丽 by initials, Alice by name
      {"nobody", {}},
  };
  for (const auto& c : cases) {
    QStringList found;
    for (const CallPickSection& section : callPickSections({}, sids, nameOf, c.query)) found += section.sids;
    EXPECT_EQ(found, c.found) << c.query;
  }
  // Someone in the call and among the candidates is listed once.
  const QList<CallPickSection> withJoined = callPickSections({"s-zs"}, {"s-zs", "s-bob"}, nameOf, {});
  EXPECT_EQ(lettersOf(withJoined), (QStringList{"B", "Z"}));
  EXPECT_EQ(withJoined[1].sids, QStringList{"s-zs"});
}

TEST(CallMemberPicker, ResultIsTheTickedCandidatesInTheirOrderWithoutTheJoined) {
  const QStringList sids = {"s-a", "s-b", "s-c", "s-d"};
  // The order of ticking is dropped in favour of the candidates' order, and s-b stays out though
  // ticked, as it has already joined.
  EXPECT_EQ(callPickResult(sids, {"s-b"}, {"s-d", "s-b", "s-a"}), (QStringList{"s-a", "s-d"}));
  EXPECT_EQ(callPickResult(sids, {}, {}), QStringList{});
}

TEST(CallMemberPicker, LetterIndexFollowsTheScrollAndJumpsWithinTheList) {
  // A: 3 rows (36 + 192 = 228), B: 1 row (100), Z: 3 rows, #: 2 rows.
  const QList<CallPickSection> sections =
      callPickSections({}, {"s-zs", "s-alice", "s-123", "s-empty", "s-bob", "s-zw", "s-al", "s-anna", "s-zz"},
                       nameOf, {});
  // A header takes 36 and a row 64, so Z starts at 228 + 100 = 328 and # at 328 + 228 = 556.
  EXPECT_EQ(callPickOffsets(sections), (QList<int>{0, 228, 328, 556}));
  // The last section adds 36 + 2 * 64 = 164, and 24 more follow below it.
  EXPECT_EQ(callPickListHeight(sections), 556 + 164 + 24);

  // The letter changes one pixel before its section's offset: B starts at 228 and is current from
  // 227, but not yet at 226.5. Pulling above the top keeps the first letter.
  const struct {
    double scrollY;
    const char* letter;
  } scrolls[] = {{0, "A"}, {-40, "A"}, {226.5, "A"}, {227, "B"}, {327, "Z"}, {600, "#"}};
  for (const auto& s : scrolls) EXPECT_EQ(callPickLetterAt(sections, s.scrollY), s.letter) << s.scrollY;
  EXPECT_EQ(callPickLetterAt({}, 0), std::nullopt);

  // Index letters are 18 high, so 54 / 18 gives 3. Positions outside the strip go to its first or
  // last letter, and a strip with no letters answers -1.
  const struct {
    double y;
    int index;
  } taps[] = {{-5, 0}, {0, 0}, {17.9, 0}, {18, 1}, {54, 3}, {500, 3}};
  for (const auto& tap : taps) EXPECT_EQ(callPickIndexAt(tap.y, 4), tap.index) << tap.y;
  EXPECT_EQ(callPickIndexAt(10, 0), -1);

  // The last argument is the furthest the list can scroll. It caps the offset, and a negative one
  // gives 0.
  EXPECT_EQ(callPickJumpOffset(sections, "B", 1000), 228);
  // A short list cannot scroll past its end.
  EXPECT_EQ(callPickJumpOffset(sections, "#", 400), 400);
  EXPECT_EQ(callPickJumpOffset(sections, "A", -10), 0);
  EXPECT_EQ(callPickJumpOffset(sections, "Q", 1000), std::nullopt);
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::testing
