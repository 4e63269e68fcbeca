/*
 * Checks what the group engine does with the frames the relay sends for a group: queue items, the
 * ready frame and the frames that end a group. B's messages are really encrypted, so the engine's
 * MLS blob, its seq and its stored row must move together, or a later item no longer decrypts.
 * Items are taken strictly by seq, a run of plain texts is saved at once, and a failed save must
 * leave a point from which the same items can come again. The fake state injects such failures,
 * counts saves and records events, and oneByOne works out the blob that a run has to end with.
 */
#include <gtest/gtest.h>

#include "bindings/group.h"
#include "bindings/messaging.h"
#include "group_engine_fixture.h"
#include "models/base64url.h"
#include "runtime/uuid_v7.h"
#include "support/qt_await.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using messaging::GroupMessengerProbe;
using velaro::testing::await;
using velaro::testing::TaskOutcome;

class GroupReceiveTest : public GroupEngineTest {
 protected:
  // B's text as the app item at seq.
  nlohmann::json textItem(std::int64_t seq, const QString& text) { return appItem(seq, encryptBy(b, textInner(b, text))); }
  QStringList texts() const {
    QStringList out;
    for (const auto& message : group->messages()) out.append(message.text());
    return out;
  }
  // Without a value, oldest_seq is left out altogether, which is how the tests play a relay that
  // names no oldest item.
  nlohmann::json readyFrame(std::optional<std::int64_t> oldest, std::int64_t epoch) const {
    nlohmann::json frame = {{"type", "group_ready"}, {"gid", group->gid.toStdString()}, {"last_seq", 0},
                            {"epoch", epoch}};
    if (oldest) frame["oldest_seq"] = *oldest;
    return frame;
  }
  // Hands the frames to A's engine at once, as one read of the socket does,
  // and waits until they were handled.
  void deliverTogether(const QList<nlohmann::json>& frames) {
    // The event loop does not turn between the frames, so the engine finds the later ones waiting
    // when it comes back from the first. Calling deliver for each would let it finish every item
    // alone, and no run would form.
    for (const auto& frame : frames) engine->handleFrame(QStringLiteral("identity-a"), frame);
    runUntil([this] { return engine->idle(); });
  }
  // B's texts "t<seq>" as the app items from..to.
  QList<nlohmann::json> textItems(std::int64_t from, std::int64_t to) {
    QList<nlohmann::json> items;
    // Each text is encrypted as the loop reaches it and moves B's ratchet, so the order of
    // encryption is the order of the seqs.
    for (std::int64_t seq = from; seq <= to; ++seq) items.append(textItem(seq, QStringLiteral("t%1").arg(seq)));
    return items;
  }
  // The state that the items leave, each through group_process on its own:
  // app messages and commits move it, anything else keeps it.
  QByteArray oneByOne(QByteArray mls, const QList<nlohmann::json>& items) const {
    // This is the reference for the engine's runs: it starts from a copy of the blob and touches
    // neither the group nor the saved rows. An item the core rejects by throwing leaves the blob
    // as it was, like one of another kind.
    for (const auto& item : items) {
      try {
        const QByteArray message = models::fromBase64Url(QByteArray::fromStdString(item["data"].get<std::string>())).value_or("");
        const GroupProcessed processed = await(groupProcess({.state = mls, .message = message}));
        if (processed.kind == "app" || processed.kind == "commit") mls = processed.state;
      } catch (const std::exception&) {
      }
    }
    return mls;
  }
  models::Message::Fields header(const MlsMember& sender) const {
    models::Message::Fields fields;
    fields.id = app::uuidV7(clock.nowMs());
    fields.from = sender.keys.sid;
    return fields;
  }
};

TEST_F(GroupReceiveTest, ItemsAreProcessedInStrictSeqOrderAndCatchUpsWakeAsTheSeqMoves) {
  // Seq 5 is thereby the next item due; anything higher has to be held.
  group->seq = 4;
  const auto five = textItem(5, "five");
  const auto six = textItem(6, "six");
  const auto seven = textItem(7, "seven");
  // Started before any item comes in, so that it really waits. It must stay open at seq 5, and
  // also while 7 is merely held, and end once 7 has been taken.
  TaskOutcome<void> waiting(engine->_catchUp(group, 0, 7));

  deliver(five);
  EXPECT_EQ(group->seq, 5);
  deliver(seven);
  EXPECT_EQ(group->seq, 5) << "7 waits for 6";
  EXPECT_EQ(GroupMessengerProbe::held(*engine, group->gid), 1);
  EXPECT_TRUE(GroupMessengerProbe::resubscribing(*engine, group->gid)) << "a gap that stays asks for the queue again";
  EXPECT_FALSE(waiting.done());
  // The missing 6 closes the gap and the held 7 follows without being delivered again, so one
  // frame moves the seq from 5 to 7.
  deliver(six);
  runUntil([&] { return waiting.done(); });
  EXPECT_EQ(texts(), (QStringList{"five", "six", "seven"}));
  EXPECT_EQ(group->seq, 7);
  EXPECT_EQ(GroupMessengerProbe::held(*engine, group->gid), 0);
  EXPECT_EQ(state.rows.value(group->gid).seq, 7);
  EXPECT_EQ(state.rows.value(group->gid).mls, group->mls) << "the seq is saved with the blob it produced";

  deliver(seven);
  // A different message under the same seq shows that doubles are recognised by seq and not by
  // content.
  deliver(textItem(7, "again at 7"));
  EXPECT_EQ(texts().size(), 3) << "items at or below the seq are duplicates";
}

TEST_F(GroupReceiveTest, HeldItemsAreBoundedAndThoseThePassedSeqCoversAreDropped) {
  const auto one = textItem(1, "one");
  const auto two = textItem(2, "two");
  // Starting at 3 leaves 1 and 2 missing, so none of these items is due and all must be held.
  // There are 20 more than the limit allows.
  for (std::int64_t seq = 3; seq < 3 + GroupMessenger::maxHeldItems + 20; ++seq) {
    engine->handleFrame(QStringLiteral("identity-a"), appItem(seq, "not looked at while held"));
  }
  runUntil([&] { return engine->idle(); });
  EXPECT_EQ(GroupMessengerProbe::held(*engine, group->gid), GroupMessenger::maxHeldItems);

  deliver(two);  // held as well, in place of the farthest
  deliver(one);
  EXPECT_EQ(texts(), (QStringList{"one", "two"}));
  // The held items carry no valid MLS message, so they add no text, yet each one taken in turn
  // still moves the seq.
  EXPECT_GT(group->seq, 2) << "the held items behind them were taken in turn";
}

TEST_F(GroupReceiveTest, EachOutcomeMovesTheSeqOrEndsTheGroupAsTheTableSays) {
  struct Case {
    const char* name;
    std::function<nlohmann::json(std::int64_t seq)> item;
    bool stored;
    models::GroupStatus status;
  };
  // The cases run on one group and each takes the next seq. The one that ends the group therefore
  // has to stay last.
  const std::vector<Case> cases{
      {"an app item whose payload is gone is skipped without a download",
       [&](std::int64_t seq) {
         // The item still names a blob under the relay's own address, so only the "gone" flag can
         // keep the engine from fetching it. The download count at the end of the test checks that
         // it did not.
         return nlohmann::json{{"type", "group_msg"}, {"gid", group->gid.toStdString()}, {"seq", seq},
                               {"epoch", group->epoch}, {"kind", "app"}, {"gone", true},
                               {"data_ref", {{"url", "https://relay.test/o/gone"}, {"ct_sha256", "x"}}}};
       },
       false, models::GroupStatus::active},
      {"an item made before we joined is skipped",
       [&](std::int64_t seq) {
         // The message itself is valid and would decrypt; the epoch before joinEpoch alone makes
         // it an item to skip.
         auto item = textItem(seq, "before");
         item["epoch"] = group->joinEpoch - 1;
         return item;
       },
       false, models::GroupStatus::active},
      {"an undecryptable app item of the current epoch is dropped",
       [&](std::int64_t seq) { return appItem(seq, "garbage"); }, false, models::GroupStatus::active},
      {"an undecryptable commit of an older epoch is skipped",
       [&](std::int64_t seq) {
         // The same unusable commit as in the last case, but one epoch older. There the group
         // becomes abnormal, here it carries on, so the epoch alone decides.
         auto item = appItem(seq, "garbage");
         item["kind"] = "commit";
         item["epoch"] = group->epoch - 1;
         return item;
       },
       false, models::GroupStatus::active},
      {"a text is stored", [&](std::int64_t seq) { return textItem(seq, "text"); }, true, models::GroupStatus::active},
      {"an invalid commit of the current epoch ends the group as abnormal",
       [&](std::int64_t seq) {
         auto item = appItem(seq, "garbage");
         item["kind"] = "commit";
         return item;
       },
       false, models::GroupStatus::abnormal},
  };
  // The lambdas above read joinEpoch only when they are called in the loop, so setting it after
  // the table is early enough.
  group->joinEpoch = group->epoch;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const qsizetype before = group->messages().size();
    // Always the next seq due, since a higher one would be held and a lower one dropped as a
    // double before its content mattered.
    const std::int64_t seq = group->seq + 1;
    deliver(test.item(seq));
    // Holds for the commit that ends the group as well: the seq moves past the item even then.
    EXPECT_EQ(group->seq, seq);
    EXPECT_EQ(group->messages().size(), before + (test.stored ? 1 : 0));
    EXPECT_EQ(group->status, test.status);
    EXPECT_EQ(state.rows.value(group->gid).status, test.status);
  }
  EXPECT_EQ(blobs.downloads, 0);
}

TEST_F(GroupReceiveTest, RelayFramesThatEndAGroupSetItsStatusAndOthersLeaveIt) {
  struct Case {
    nlohmann::json frame;
    models::GroupStatus status;
  };
  const std::string gid = group->gid.toStdString();
  // An "error" frame ends the group only for some codes: "not_found" dissolves it and
  // "unauthorized" expires it, while "revoked" and "bad_request" change nothing.
  const std::vector<Case> cases{
      {{{"type", "error"}, {"gid", gid}, {"code", "revoked"}}, models::GroupStatus::active},
      {{{"type", "error"}, {"gid", gid}, {"code", "bad_request"}, {"message", "no"}}, models::GroupStatus::active},
      {{{"type", "cursor_expired"}, {"gid", gid}}, models::GroupStatus::expired},
      {{{"type", "group_gone"}, {"gid", gid}}, models::GroupStatus::dissolved},
      {{{"type", "error"}, {"gid", gid}, {"code", "not_found"}}, models::GroupStatus::dissolved},
      {{{"type", "error"}, {"gid", gid}, {"code", "unauthorized"}}, models::GroupStatus::expired},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.frame.dump());
    // An earlier case may have ended the group, so each starts from an active one.
    group->status = models::GroupStatus::active;
    deliver(test.frame);
    EXPECT_EQ(group->status, test.status);
  }
  // Nothing for a closed sub-account.
  group->status = models::GroupStatus::active;
  account->closed = true;
  // This is the "group_gone" frame, which dissolved the group in the loop above, so an unchanged
  // status can only come from the closed account.
  deliver(cases[3].frame);
  EXPECT_EQ(group->status, models::GroupStatus::active);
}

TEST_F(GroupReceiveTest, AFailedSaveOfAMessageLeavesBlobAndSeqForTheNextDelivery) {
  const QByteArray blob = group->mls;
  const auto item = textItem(1, "kept");
  state.failNextGroupReceive = true;
  deliver(item);
  // Blob and seq must both stay behind. A blob that had moved on would have used up the key of
  // this message, and a seq that had moved on would make its next delivery a double.
  EXPECT_EQ(group->seq, 0);
  EXPECT_EQ(group->mls, blob);
  EXPECT_TRUE(group->messages().isEmpty());
  // The very same ciphertext again, not a new encryption: it opens only because the blob was left
  // as it was.
  deliver(item);
  EXPECT_EQ(texts(), QStringList{"kept"});
  EXPECT_EQ(group->seq, 1);
}

TEST_F(GroupReceiveTest, ItemsThatArriveTogetherAreTakenWithOneSaveAndLeaveTheStateOfOneByOne) {
  const QList<nlohmann::json> items = textItems(1, 5);
  // Worked out before the delivery, because the delivery moves group->mls, the starting point of
  // both ways.
  const QByteArray expected = oneByOne(group->mls, items);
  const int saves = state.groupSaves;
  deliverTogether(items);
  EXPECT_EQ(texts(), (QStringList{"t1", "t2", "t3", "t4", "t5"}));
  EXPECT_EQ(group->seq, 5);
  EXPECT_EQ(state.groupSaves, saves + 2) << "the first as it came, the four behind it together";
  EXPECT_EQ(group->mls, expected);
  EXPECT_EQ(state.rows.value(group->gid).mls, group->mls);
  EXPECT_EQ(state.rows.value(group->gid).seq, 5);
}

TEST_F(GroupReceiveTest, AnItemThatIsNoPlainTextEndsARunAndGoesOnItsOwn) {
  struct Case {
    const char* name;
    std::function<nlohmann::json(std::int64_t seq)> item;
  };
  // A header without the group id, which withGid adds to the encoded message afterwards.
  const auto byB = [&] {
    return HeaderWithoutGidOf<QtVocabulary>{.id = app::uuidV7(clock.nowMs()), .from = b.keys.sid, .fk_hash = {},
                                            .ts = clock.nowMs()};
  };
  // Each odd item sits at the third of five seqs, with two of B's texts before it and two after.
  // It must break the run without losing the texts on either side.
  const std::vector<Case> cases{
      {"an undecryptable text", [&](std::int64_t seq) { return appItem(seq, "garbage"); }},
      {"an own text", [&](std::int64_t seq) { return appItem(seq, encryptBy(a, textInner(a, "mine"))); }},
      {"a vote, which is not filed in the thread alone",
       [&](std::int64_t seq) {
         const QByteArray vote = encodeSystem({.kind = "admin_vote", .header = byB(), .payload = "x"});
         return appItem(seq, encryptBy(b, withGid({.inner = vote, .gid = group->gidHash()})));
       }},
      {"B's key update",
       [&](std::int64_t seq) {
         const GroupOut update = await(groupSelfUpdate({.state = b.state, .dk_seed = b.seed()}));
         // B merges its own update at once, so the texts it encrypts after this item already
         // belong to the new epoch.
         b.state = await(groupMergePending({.state = update.state}));
         auto item = appItem(seq, update.commit);
         item["kind"] = "commit";
         return item;
       }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Emptied so that texts() shows this case alone; the seq and the blob carry on from the case
    // before. The first case covers seqs 1 to 5, the second 6 to 10.
    group->messages().clear();
    const std::int64_t seq = group->seq;
    QList<nlohmann::json> items = textItems(seq + 1, seq + 2);
    // The odd item has to be made before the two texts behind it, since B's key update changes the
    // state those are encrypted with.
    items.append(test.item(seq + 3));
    // A has not seen the commit yet, so appItem would still stamp the old epoch on the items
    // behind it. They get the epoch that A will have reached by then, one higher.
    const std::int64_t epoch = items.last()["kind"] == "commit" ? group->epoch + 1 : group->epoch;
    for (auto& item : textItems(seq + 4, seq + 5)) {
      item["epoch"] = epoch;
      items.append(item);
    }
    const QByteArray expected = oneByOne(group->mls, items);
    deliverTogether(items);
    // The item at seq + 3 adds no text in any of the cases, so in the first one t1, t2, t4 and t5
    // remain.
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("t%1").arg(seq + 1), QStringLiteral("t%1").arg(seq + 2),
                                    QStringLiteral("t%1").arg(seq + 4), QStringLiteral("t%1").arg(seq + 5)}));
    EXPECT_EQ(group->seq, seq + 5);
    EXPECT_EQ(group->epoch, epoch);
    // The blob must match item-by-item processing even though the run was split, which shows that
    // no item was applied twice or left out.
    EXPECT_EQ(group->mls, expected);
    EXPECT_EQ(state.rows.value(group->gid).mls, group->mls);
  }
}

TEST_F(GroupReceiveTest, AFailedSaveInsideARunKeepsTheItemsBeforeItAndTheRestComesAgain) {
  const QList<nlohmann::json> items = textItems(1, 5);
  state.failNextGroupReceive = true;
  // Two messages are stored before the failure strikes, so the third of the five is the one that
  // fails.
  state.groupReceivesBeforeFailure = 2;
  deliverTogether(items);
  EXPECT_EQ(texts(), (QStringList{"t1", "t2"}));
  EXPECT_EQ(group->seq, 2);
  EXPECT_EQ(state.rows.value(group->gid).seq, 2);
  EXPECT_EQ(state.rows.value(group->gid).mls, group->mls) << "the blob of the first two alone";
  EXPECT_TRUE(GroupMessengerProbe::resubscribing(*engine, group->gid));

  // All five come again, as after a new subscription. Items 1 and 2 lie at or below the saved seq
  // and are passed over; 3 to 5 are stored now.
  deliverTogether(items);
  EXPECT_EQ(texts(), (QStringList{"t1", "t2", "t3", "t4", "t5"}));
  EXPECT_EQ(group->seq, 5);
  EXPECT_EQ(state.duplicateGroupMessages, 0);
}

TEST_F(GroupReceiveTest, ARunWhoseRowIsNotSavedComesAgainWithoutDoubles) {
  const QByteArray blob = group->mls;
  const QList<nlohmann::json> items = textItems(1, 4);
  // Here it is the save of the group's row that fails, not the storing of a message as in the test
  // before.
  state.failNextGroupSave = true;
  deliverTogether(items);
  EXPECT_EQ(group->seq, 0);
  EXPECT_EQ(group->mls, blob);
  // No row has been written at all, so nothing saved claims that the items were taken.
  EXPECT_FALSE(state.rows.contains(group->gid));

  // The seq is still 0, so all four items are due again, and each text may appear only once.
  deliverTogether(items);
  EXPECT_EQ(texts(), (QStringList{"t1", "t2", "t3", "t4"}));
  EXPECT_EQ(group->seq, 4);
  EXPECT_EQ(state.rows.value(group->gid).mls, group->mls);
}

TEST_F(GroupReceiveTest, ReadyMovesANewMemberToTheOldestItemAndDropsACommitTheRelayDidNotTake) {
  deliver(readyFrame(120, group->epoch));
  // One below the oldest item the relay still has, so that 120 is the next one due. With 0 kept,
  // the group would wait for items 1 to 119, which no longer come.
  EXPECT_EQ(group->seq, 119);
  group->seq = 0;
  deliver(readyFrame(std::nullopt, group->epoch));
  EXPECT_EQ(group->seq, 0);
  // The smallest case of the same rule: the oldest item is 1, and one below it is 0.
  deliver(readyFrame(1, group->epoch));
  EXPECT_EQ(group->seq, 0);

  const QByteArray merged = group->mls;
  // The update leaves a commit pending in A's blob, as if A had made one and not yet learnt
  // whether the relay took it.
  const GroupOut update = await(groupSelfUpdate({.state = group->mls, .dk_seed = a.seed()}));
  group->mls = update.state;
  group->pendingWelcome = models::AddedWelcome{.epoch = group->epoch, .sid = c.keys.sid, .welcome = "w"};
  // A relay one epoch ahead has taken some commit, and it may be this one, so the pending commit
  // and its welcome have to be kept.
  deliver(readyFrame(std::nullopt, group->epoch + 1));
  EXPECT_EQ(group->mls, update.state) << "at another epoch the commit may still come back";
  EXPECT_TRUE(group->pendingWelcome);
  // A relay still at A's epoch has taken no commit, so the pending one is dropped, together with
  // the welcome that depended on it.
  deliver(readyFrame(std::nullopt, group->epoch));
  EXPECT_FALSE(await(groupInfo({.state = group->mls})).pending_commit);
  EXPECT_FALSE(group->pendingWelcome);
  EXPECT_EQ(state.rows.value(group->gid).mls, group->mls);
}

TEST_F(GroupReceiveTest, ApplicationMessagesAreCheckedAgainstTheMlsSenderAndTheGroup) {
  const QString target = app::uuidV7(clock.nowMs());
  // The claimed sender and the group id are free to choose, while the loop below always encrypts
  // as B. A message can thus name someone other than its MLS sender, or another group.
  const auto withHeader = [&](const MlsMember& claimed, QByteArray gid) {
    return MessageHeaderOf<QtVocabulary>{.id = app::uuidV7(clock.nowMs()), .from = claimed.keys.sid,
                                         .fk_hash = {}, .gid = std::move(gid), .ts = clock.nowMs()};
  };
  const auto byB = [&] {
    return HeaderWithoutGidOf<QtVocabulary>{.id = app::uuidV7(clock.nowMs()), .from = b.keys.sid, .fk_hash = {},
                                            .ts = clock.nowMs()};
  };
  struct Case {
    const char* name;
    QByteArray inner;
    QString event;  // the kind the state records, empty for none
  };
  const QByteArray gid = group->gidHash();
  const auto inGroup = [&](const QByteArray& inner) { return withGid({.inner = inner, .gid = gid}); };
  // The table pairs refused messages with accepted ones. A refused one must leave no event, an
  // accepted one exactly one event, filed under the sender that MLS vouches for.
  const std::vector<Case> cases{
      {"a text whose inner sender is another member",
       encodeText({.header = withHeader(c, gid), .text = "forged", .mentions = {}}), {}},
      {"a text of another group", encodeText({.header = withHeader(b, "other"), .text = "elsewhere", .mentions = {}}),
       {}},
      {"a reaction outside the accepted list",
       inGroup(encodeReaction({.header = byB(), .target_id = target, .emoji = "👎", .remove = false})), {}},
      {"an accepted reaction",
       inGroup(encodeReaction({.header = byB(), .target_id = target, .emoji = "GOT IT", .remove = false})),
       "reaction"},
      {"a reaction whose target is not a message id",
       inGroup(encodeReaction({.header = byB(), .target_id = "../x", .emoji = "OK", .remove = false})), {}},
      {"a pin by a member who is not an admin",
       inGroup(encodePin({.header = byB(), .target_id = target, .pinned = true})), {}},
      {"a recall", inGroup(encodeRecall({.header = byB(), .target_id = target})), "recall"},
      {"a nudge of a member",
        inGroup(encodeSystem({.kind = "nudge", .header = byB(), .payload = c.keys.sid.toUtf8()})),
       "nudge"},
      {"a nudge of someone outside",
        inGroup(encodeSystem({.kind = "nudge", .header = byB(), .payload = "stranger"})),
       {}},
  };
  // Only A is an admin during the table, so B's pin there fails for lack of the role and for no
  // other reason.
  for (auto& member : group->members) member.admin = member.sid == a.keys.sid;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Events pile up over the cases, so each is judged by the difference it makes.
    const auto before = state.groupEvents.value(group->gid).size();
    const qsizetype messages = group->messages().size();
    deliver(appItem(group->seq + 1, encryptBy(b, test.inner)));
    const auto& events = state.groupEvents.value(group->gid);
    if (test.event.isEmpty()) {
      EXPECT_EQ(events.size(), before);
    } else {
      ASSERT_EQ(events.size(), before + 1);
      EXPECT_EQ(events.last().kind, test.event);
      EXPECT_EQ(events.last().sender, b.keys.sid);
    }
    // Holds for accepted cases too: reactions, recalls and nudges are recorded as events and add
    // no message to the thread.
    EXPECT_EQ(group->messages().size(), messages);
  }

  // Mentions keep only members, in their order; a name sent along is learnt.
  const QByteArray mentioning = withSenderName(
      {.inner = encodeText({.header = withHeader(b, gid), .text = "hi", .mentions = {c.keys.sid, "outsider", a.keys.sid}}),
       .sender_name = "  Bob  "});
  deliver(appItem(group->seq + 1, encryptBy(b, mentioning)));
  // The first message to get through in this test, since no case of the table stored one.
  ASSERT_EQ(group->messages().size(), 1);
  // "outsider" is taken out of the list, and C still comes before A as the sender wrote it.
  EXPECT_EQ(group->messages().last().mentions(), (QList<QString>{c.keys.sid, a.keys.sid}));
  EXPECT_EQ(group->messages().last().from(), b.keys.sid);
  // The name arrives with two spaces on each side and is kept trimmed.
  EXPECT_EQ(*group->names.find(b.keys.sid), "Bob");

  // The same pin counts once its sender is an admin of the message's epoch.
  for (auto& member : group->members) member.admin = member.sid == b.keys.sid;
  deliver(appItem(group->seq + 1, encryptBy(b, inGroup(encodePin({.header = byB(), .target_id = target, .pinned = true})))));
  EXPECT_EQ(state.groupEvents.value(group->gid).last().kind, "pin");
}

}  // namespace
}  // namespace velaro::app::testing
