/*
 * Checks the contact picker through its model alone: candidates go in at construction, toggle(),
 * toggleAll() and setSearch() change the ticks and the shown rows, and done() hands the ticked
 * SIDs to result(). Ticks belong to the friends rather than to the rows in view, so a search can
 * hide a row without losing its tick. With a whenDone step the page closes once that coroutine
 * returns true.
 */
#include "mobile/pickers/contact_pick_model.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <optional>

#include "relay_client/one_shot.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

FriendPtr friendOf(const QString& sid, const QString& username = {}, const QString& nickname = {},
                   const QString& note = {}) {
  auto contact = std::make_shared<models::Friend>(sid);
  contact->username = username;
  contact->nickname = nickname;
  contact->note = note;
  return contact;
}

// The number is padded to two digits, S-00 to S-79 for 80 friends, so a SID tells its place in the
// list.
QList<FriendPtr> many(int count) {
  QList<FriendPtr> list;
  for (int n = 0; n < count; ++n) list.append(friendOf(QStringLiteral("S-%1").arg(n, 2, 10, QLatin1Char('0'))));
  return list;
}

QStringList enabledOf(const ContactPickModel& model) {
  QStringList sids;
  for (const QVariant& row : model.rows()) {
    if (row.toMap()["enabled"].toBool()) sids.append(row.toMap()["sid"].toString());
  }
  return sids;
}

TEST(ContactPick, SelectAllStopsAtTheLimitWhichDisablesTheRestUntilOneIsUnticked) {
  ContactPickModel model({.candidates = many(80), .limit = 50});
  model.toggleAll();
  EXPECT_EQ(model.count(), 50);
  EXPECT_EQ(model.selection().first(), "S-00");
  EXPECT_EQ(model.selection().last(), "S-49") << "the first 50 in list order";
  EXPECT_EQ(enabledOf(model).size(), 50) << "only the ticked stay enabled";
  EXPECT_EQ(model.limitNotice(), "一次最多选 50 人");
  EXPECT_EQ(model.doneLabel(), "完成(50)");
  // 49 ticks leave room for one more, so all 80 rows can be tapped again.
  model.toggle("S-10");
  EXPECT_EQ(enabledOf(model).size(), 80);
  EXPECT_EQ(model.limitNotice(), "");
  model.toggleAll();
  EXPECT_EQ(model.count(), 50) << "not all ticked: all goes up to the limit again";
  model.toggle("S-79");
  EXPECT_EQ(model.count(), 50) << "nothing more past the limit";
}

TEST(ContactPick, ABlockedFriendShowsWhyAndIsNeverTicked) {
  ContactPickModel model({.candidates = many(3),
                          .blocker = [](const models::Friend& contact) -> std::optional<QString> {
                            if (contact.sid == "S-01") return QStringLiteral("对方版本过低");
                            return std::nullopt;
                          }});
  model.toggle("S-01");
  model.toggleAll();
  EXPECT_EQ(model.selection(), (QStringList{"S-00", "S-02"}));
  EXPECT_TRUE(model.allSelected()) << "all the friends that can be ticked are";
  EXPECT_EQ(model.rows()[1].toMap()["reason"], "对方版本过低");
  EXPECT_FALSE(model.rows()[1].toMap()["enabled"].toBool());
}

TEST(ContactPick, TheSearchLooksAtNamesAndNotesInAnyCaseAndKeepsHiddenTicks) {
  // The search text sits in the username, the nickname and the note of the first three (joANNe,
  // ANNA, hANNah's), in the fourth only in the SID, and nowhere in the last.
  const QList<FriendPtr> candidates{friendOf("S-ann-1", "Joanne"), friendOf("S-2", "", "ANNA"),
                                    friendOf("S-3", "", "", "Hannah's"), friendOf("S-ann"), friendOf("S-5", "bob")};
  ContactPickModel model({.candidates = candidates, .minimum = 2});
  model.toggle("S-5");
  model.setSearch("  ann ");
  QStringList shown;
  for (const QVariant& row : model.rows()) shown.append(row.toMap()["sid"].toString());
  EXPECT_EQ(shown, (QStringList{"S-ann-1", "S-2", "S-3"})) << "a SID alone does not match";
  EXPECT_FALSE(model.canFinish()) << "the minimum of 2";
  model.toggle("S-2");
  EXPECT_EQ(model.count(), 2) << "the hidden tick still counts";
  // S-2 is ticked already, so the first call adds S-ann-1 and S-3, and the second, with all the
  // shown rows ticked, clears these three.
  model.toggleAll();
  model.toggleAll();
  EXPECT_EQ(model.selection(), QStringList{"S-5"}) << "unticking all of the shown keeps the hidden";
  // The tap order is S-5, S-3, S-ann-1, the reverse of the candidate order, so the result shows
  // which of the two counts.
  model.toggle("S-3");
  model.toggle("S-ann-1");
  model.done();
  ASSERT_TRUE(model.result());
  EXPECT_EQ(model.result()->toStringList(), (QStringList{"S-ann-1", "S-3", "S-5"})) << "in candidate order";
}

TEST(ContactPick, WithNothingShownSelectAllDoesNothing) {
  ContactPickModel model({.candidates = many(2)});
  model.setSearch("nobody");
  EXPECT_FALSE(model.canSelectAll());
  model.toggleAll();
  EXPECT_EQ(model.count(), 0);
  // allSelected() is false for an empty list, although no shown friend is unticked.
  EXPECT_FALSE(model.allSelected());
  EXPECT_EQ(model.countPieces(), (QStringList{"已选 ", " 人"}));
}

// A done step (the new group's name question) holds the page: "完成" is off
// while it runs, a step that declines leaves the ticks, one that accepts
// closes with them.
TEST(ContactPick, ADoneStepKeepsThePageUntilItSaysToClose) {
  std::optional<OneShot<bool>> step;  // set: the running step ends
  QList<QStringList> asked;
  bool close = false;
  ContactPickModel model({.candidates = many(3),
                          .minimum = 2,
                          .whenDone = [&](QList<FriendPtr> friends) -> QCoro::Task<bool> {
                            QStringList sids;
                            for (const FriendPtr& contact : friends) sids.append(contact->sid);
                            asked.append(sids);
                            const OneShot<bool> answer;
                            // The copy shares its state with answer: setting it through step
                            // resumes the co_await below. Each run stores a new one, so step
                            // belongs to the latest run.
                            step = answer;
                            co_await answer;
                            // close is read after the wait; the value given to set() merely ends
                            // that wait.
                            co_return close;
                          }});
  model.toggle("S-02");
  model.toggle("S-00");
  model.done();
  EXPECT_EQ(asked, (QList<QStringList>{{"S-00", "S-02"}})) << "in candidate order";
  EXPECT_FALSE(model.canFinish()) << "while the step runs";
  model.done();
  EXPECT_EQ(asked.size(), 1) << "a second tap starts nothing";
  step->set(true);
  QCoreApplication::processEvents();
  EXPECT_TRUE(model.isOpen());
  EXPECT_TRUE(model.canFinish());
  EXPECT_EQ(model.count(), 2) << "the ticks stay";

  close = true;
  model.done();
  step->set(true);
  QCoreApplication::processEvents();
  EXPECT_FALSE(model.isOpen());
  ASSERT_TRUE(model.result().has_value());
  EXPECT_EQ(model.result()->toStringList(), (QStringList{"S-00", "S-02"}));
}

}  // namespace
}  // namespace velaro::app::testing
