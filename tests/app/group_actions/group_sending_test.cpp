/*
 * Drives a group chat's send actions end to end against a scripted relay. A test queues relay
 * answers in http_ and host answers in sheets_ or the member chooser, awaits an action on
 * actions_, then checks the group's messages, the number of requests and the snacks shown. Queued
 * answers are used up in order, so they have to be in place before the action that needs them. The
 * quote being replied to and the picked mention names are state that outlives one call, and much
 * of what is checked is when a send clears them and when it keeps them.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include "group_actions/mention_tokens.h"
#include "group_chat_fixture.h"
#include "l10n/localisation.h"
#include "runtime/pending.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// Queued behind accepting answers, this makes one chosen request in a sequence fail, such as the
// pin after a send or the second of several cards.
HttpAnswer refused() {
  return HttpAnswer{403, R"({"error":{"code":"forbidden","message":"forbidden"}})", {}};
}

// Adds a chooser with a fixed answer to the group fixture. offers_ grows by one list for each pick
// that reaches the chooser, so index 0 belongs to the first pick of a test.
class GroupSendingTest : public GroupChatTest {
 protected:
  // Picks the member through the host's chooser, as after a typed "@".
  std::optional<QString> pick(const QString& sid) {
    // A coroutine lambda reaches its captures through the closure object and not through its own
    // frame, so the closure has to outlive the coroutine. It stays stored in chooseMember while
    // the await below runs.
    actions_->chooseMember = [sid, this](QList<QString> offered) -> QCoro::Task<std::optional<QString>> {
      offers_.append(offered);
      // An empty sid plays the user closing the chooser without a choice.
      co_return sid.isEmpty() ? std::nullopt : std::optional<QString>(sid);
    };
    return await(actions_->pickMember());
  }
  // Counts all requests since the fixture was set up. A test that looks at a single step takes the
  // count before it and compares the difference.
  qsizetype posts() const { return static_cast<qsizetype>(http_.requests.size()); }

  QList<QList<QString>> offers_;
};

TEST_F(GroupSendingTest, PickingAMemberOffersEveryoneButMeAndRemembersTheName) {
  // The result is the text to put after the typed "@": the name and a trailing space, without the
  // "@" itself.
  EXPECT_EQ(pick(bob_), "Bob ");
  ASSERT_EQ(offers_.size(), 1);
  EXPECT_FALSE(offers_[0].contains(me_));
  EXPECT_EQ(offers_[0].size(), 2);
  EXPECT_EQ(pick(QString()), std::nullopt) << "the chooser was closed";
  // The closed chooser neither added a pick nor removed the earlier one.
  EXPECT_EQ(actions_->mentionPicks(), (QMap<QString, QString>{{"Bob", bob_}}));

  // Two members now share one name. Picks are keyed by name, so Carol replaces Bob under "Bob" and
  // a typed "@Bob" would mean her.
  group_->names.insertOrAssign(carol_, "Bob");
  EXPECT_EQ(pick(carol_), "Bob ");
  EXPECT_EQ(actions_->mentionPicks(), (QMap<QString, QString>{{"Bob", carol_}})) << "the later pick wins";

  actions_->chooseMember = nullptr;
  EXPECT_EQ(await(actions_->pickMember()), std::nullopt) << "no chooser: plain text";
}

TEST_F(GroupSendingTest, PickedNamesGoOutAsTokensWithTheMentionedSids) {
  struct Case {
    const char* name;
    QString bobName, carolName;
    QList<QString> picked;
    std::function<QString()> typed;
    std::function<QString()> expected;
    std::function<QList<QString>()> mentions;
  };
  // With "Al" and "Alice", replacing "@Al" first would also hit the start of "@Alice". Both pick
  // orders are tried to show that the result does not depend on them.
  const std::vector<Case> cases{
      {"a picked name and a token typed by hand",
       "Bob",
       "Carol",
       {bob_},
       [&] { return "@Bob hi " + mentionToken(carol_); },
       [&] { return mentionToken(bob_) + " hi " + mentionToken(carol_); },
       [&] {
         // Carol was never picked. Her token in the text is enough to make her a mention.
         return QList<QString>{bob_, carol_};
       }},
      {"Al and Alice, Alice picked first",
       "Al",
       "Alice",
       {carol_, bob_},
       [] { return QStringLiteral("@Alice @Al"); },
       [&] { return mentionToken(carol_) + " " + mentionToken(bob_); },
       [&] {
         // The text names Carol first and she was picked first, yet Bob leads the list: neither
         // text order nor pick order decides it.
         return QList<QString>{bob_, carol_};
       }},
      {"Al and Alice, Al picked first",
       "Al",
       "Alice",
       {bob_, carol_},
       [] { return QStringLiteral("@Alice @Al"); },
       [&] { return mentionToken(carol_) + " " + mentionToken(bob_); },
       [&] {
         return QList<QString>{bob_, carol_};
       }},
      {"a picked name deleted from the text",
       "Bob",
       "Carol",
       {bob_},
       [] { return QStringLiteral("hello"); },
       [] { return QStringLiteral("hello"); },
       [] { return QList<QString>{}; }},
      {"my own token is no mention",
       "Bob",
       "Carol",
       {},
       [&] { return mentionToken(me_); },
       [&] { return mentionToken(me_); },
       [] { return QList<QString>{}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one group, so both names are set again before each pick. The pick remembers
    // the name as it is at that moment.
    group_->names.insertOrAssign(bob_, c.bobName);
    group_->names.insertOrAssign(carol_, c.carolName);
    for (const QString& sid : c.picked) pick(sid);
    const models::Message mine = sent(c.typed());
    EXPECT_EQ(mine.text(), c.expected());
    EXPECT_EQ(mine.mentions(), c.mentions());
    // A successful send drops the picks, even one whose name was deleted from the text. The next
    // case relies on starting with none.
    EXPECT_TRUE(actions_->mentionPicks().isEmpty());
  }
}

TEST_F(GroupSendingTest, AMemberWithAShortSidIsMentionedByTheWholeSid) {
  group_->members.append({.sid = "S-xyz", .join_order = 3, .admin = false});
  group_->names.insertOrAssign("S-xyz", "Xi");
  // A token takes at most eight characters of the sid. "S-xyz" has five, so the token is "@S-xyz"
  // and the whole sid appears in the text.
  pick("S-xyz");
  const models::Message mine = sent("@Xi look");
  EXPECT_EQ(mine.text(), "@S-xyz look");
  EXPECT_EQ(mine.mentions(), QList<QString>{"S-xyz"});
}

TEST_F(GroupSendingTest, AFailedSendKeepsTheQuoteAndThePicksAndTheNextOneEndsBoth) {
  const models::Message quoted = receive(bob_, "question");
  actions_->setReplying(quoted);
  pick(bob_);
  // Meets the first send below; the retry then gets an accepting answer.
  http_.scripted.push_back(refused());
  const std::optional<QString> error = await(actions_->sendText("@Bob answer"));
  ASSERT_TRUE(error.has_value());
  EXPECT_FALSE(error->isEmpty());
  // The one message is Bob's question. A refused send leaves nothing of mine in the group.
  EXPECT_EQ(group_->messages().size(), 1);
  ASSERT_TRUE(actions_->replying());
  EXPECT_EQ(actions_->mentionPicks().size(), 1);

  // The same typed text works again because the pick survived the failure; without it "@Bob" would
  // go out as plain text and mention nobody.
  const models::Message mine = sent("@Bob answer");
  EXPECT_EQ(mine.reply(), quoted.id());
  EXPECT_EQ(mine.text(), mentionToken(bob_) + " answer");
  EXPECT_FALSE(actions_->replying());
  EXPECT_TRUE(actions_->mentionPicks().isEmpty());
}

TEST_F(GroupSendingTest, SendAndPinPinsMyLastMessageOnlyForAdmins) {
  struct Case {
    const char* name;
    bool admin;
    bool pin;
    int posts;  // the send, and the pin after it
    bool pinned;
  };
  // A member who is no admin gets no error and no snack when asking to pin: the text is sent and
  // the pin is skipped without a request.
  const std::vector<Case> cases{
      {"an admin asking to pin", true, true, 2, true},
      {"an admin not asking", true, false, 1, false},
      {"a member asking to pin", false, true, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    makeAdmin(me_, c.admin);
    // Puts a message of Bob's last, so that finding mine at the end afterwards proves that this
    // round's send was added.
    receive(bob_, "after mine");
    const qsizetype before = posts();
    // Queues as many answers as the case expects requests, two when a pin follows the send and
    // otherwise one.
    relayAccepts(c.posts);
    EXPECT_EQ(await(actions_->sendText("mine", c.pin)), std::nullopt);
    const models::Message& mine = group_->messages().last();
    EXPECT_TRUE(mine.out());
    EXPECT_EQ(posts() - before, c.posts);
    EXPECT_EQ(group_->isPinned(mine.id()), c.pinned);
    EXPECT_TRUE(ui_.snacks.isEmpty());
  }
}

TEST_F(GroupSendingTest, APinThatFailsAfterTheSendIsShownAndTheSendCountsAsDone) {
  const models::Message quoted = receive(bob_, "question");
  actions_->setReplying(quoted);
  // The first answer accepts the text and the refusal then meets the pin, which is a request of
  // its own.
  relayAccepts();
  http_.scripted.push_back(refused());
  // No error comes back although the pin failed. The message is already out, and an error here
  // would tell the caller that it was not sent.
  EXPECT_EQ(await(actions_->sendText("answer", true)), std::nullopt);
  EXPECT_EQ(group_->messages().last().text(), "answer");
  EXPECT_FALSE(group_->isPinned(group_->messages().last().id()));
  EXPECT_FALSE(actions_->replying());
  ASSERT_EQ(ui_.snacks.size(), 1);
  EXPECT_TRUE(ui_.snackTexts()[0].startsWith("操作失败：")) << ui_.snackTexts()[0].toStdString();
}

TEST_F(GroupSendingTest, SendsThatEndAfterTheViewWentAwayGoNoFurther) {
  makeAdmin(me_, true);
  const CardInfo card{.sid = bob_, .username = "bob", .invite = {}, .avatar = {}, .nickname = {}};
  // Two cards, so that a loop which kept running after the first would show up as a second
  // request.
  sheets_.cardAnswer = QList<CardInfo>{card, card};
  const std::vector<std::pair<const char*, std::function<QCoro::Task<std::optional<QString>>()>>> sends{
      {"a text to pin", [&] { return actions_->sendText("late", true); }},
      {"the first of two cards", [&] { return actions_->shareContacts(); }},
  };
  for (const auto& [name, send] : sends) {
    SCOPED_TRACE(name);
    // The previous round destroyed the actions object, so each send starts with a new one.
    actions_ = makeActions();
    const qsizetype before = posts();
    // Starts the send without waiting for it and holds its result apart from actions_, which is
    // destroyed on the next line while the send is still under way.
    const Pending<std::optional<QString>> sending = Pending<std::optional<QString>>::of(send());
    actions_.reset();
    QDeadlineTimer deadline(10'000);
    // The request may need the event loop before it goes out. Each turn waits at most 20 ms and
    // the whole loop at most ten seconds, so a request that never comes fails the assertion below
    // and does not hang the test.
    while (posts() == before && !deadline.hasExpired()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    ASSERT_EQ(posts(), before + 1);
    http_.answerNext(200, R"({"seq":1})");
    EXPECT_EQ(await(sending.result()), std::nullopt);
    EXPECT_EQ(posts(), before + 1) << "nothing more after the view went away";
  }
  // One message from each of the two sends: an accepted message is recorded in the group even
  // though the view is gone.
  EXPECT_EQ(group_->messages().size(), 2);
}

TEST_F(GroupSendingTest, AGroupThatCannotBeUsedRefusesEverySendBeforeTheRelay) {
  const models::Message quoted = receive(bob_, "question");
  // A card is ready to be picked, so an empty cardRecipients at the end means that the refusal
  // came before the picker.
  sheets_.cardAnswer = QList<CardInfo>{CardInfo{}};
  const std::vector<std::pair<const char*, std::function<QCoro::Task<std::optional<QString>>()>>> sends{
      {"text", [&] { return actions_->sendText("hi"); }},
      {"link", [&] { return actions_->sendLink({.url = "https://example.org"}); }},
      {"file", [&] { return actions_->sendFile("bytes", "a.txt", "text/plain"); }},
      {"sticker", [&] { return actions_->sendSticker("gif", "image/gif"); }},
      {"PIN text", [&] { return actions_->sendPin("secret", "1234", "hint"); }},
      {"contact cards", [&] { return actions_->shareContacts(); }},
  };
  const std::vector<std::pair<const char*, std::function<void()>>> groups{
      {"left", [&] { group_->status = models::GroupStatus::left; }},
      {"dissolved", [&] { group_->status = models::GroupStatus::dissolved; }},
      {"expired", [&] { group_->status = models::GroupStatus::expired; }},
      {"dropped from this device", [&] { group_->dropped = true; }},
  };
  for (const auto& [groupName, makeUnusable] : groups) {
    // Both marks are reset first, so each round tests one reason alone and not the sum of the
    // earlier ones.
    group_->status = models::GroupStatus::active;
    group_->dropped = false;
    makeUnusable();
    for (const auto& [sendName, send] : sends) {
      SCOPED_TRACE(std::string(groupName) + ", " + sendName);
      // Set anew for every send, so the check after it speaks for that send and not for an earlier
      // one.
      actions_->setReplying(quoted);
      EXPECT_EQ(await(send()), t("这个群已不能发消息"));
      EXPECT_TRUE(actions_->replying()) << "the quote stays";
    }
  }
  // Four group states times six sends make 24 refusals, none of which reached the relay.
  EXPECT_EQ(posts(), 0);
  EXPECT_TRUE(sheets_.cardRecipients.isEmpty()) << "no picker opens";
  EXPECT_EQ(group_->messages().size(), 1);
}

TEST_F(GroupSendingTest, ContactCardsGoOneByOneAndTheFirstFailureStopsThem) {
  const CardInfo first{.sid = bob_, .username = "bob", .invite = {}, .avatar = {}, .nickname = {}};
  const CardInfo second{.sid = carol_, .username = "carol", .invite = {}, .avatar = {}, .nickname = {}};
  sheets_.cardAnswer = QList<CardInfo>{first, second, first};
  const models::Message quoted = receive(bob_, "who?");
  actions_->setReplying(quoted);
  // The first card is accepted and the second refused. Two requests for three cards show that the
  // third was not tried.
  relayAccepts();
  http_.scripted.push_back(refused());
  const std::optional<QString> error = await(actions_->shareContacts());
  EXPECT_TRUE(error.has_value());
  EXPECT_EQ(sheets_.cardRecipients, QList<QString>{QString()}) << "a group names no recipient";
  EXPECT_EQ(posts(), 2);
  // Bob's question and the first card. What was sent before the failure stays.
  ASSERT_EQ(group_->messages().size(), 2);
  ASSERT_TRUE(group_->messages().last().card());
  EXPECT_EQ(group_->messages().last().card()->sid, bob_);
  EXPECT_EQ(group_->messages().last().reply(), quoted.id());
  // The quote already went out with the first card, but it stays set because the sharing as a
  // whole failed.
  EXPECT_TRUE(actions_->replying());
}

TEST_F(GroupSendingTest, PickedFavoritesAreForwardedHereAndAFailureShows) {
  const models::FavItem text{.id = "f1", .kind = models::FavKind::text, .text = "saved"};
  sheets_.favoritesAnswer = QList<models::FavItem>{text};
  relayAccepts();
  await(actions_->sendFavorite());
  ASSERT_EQ(group_->messages().size(), 1);
  EXPECT_EQ(group_->messages()[0].text(), "saved");
  EXPECT_TRUE(ui_.snacks.isEmpty());

  // The same favorite is forwarded again and refused. sendFavorite hands no error to its caller
  // here, so the snack is where the failure shows.
  http_.scripted.push_back(refused());
  await(actions_->sendFavorite());
  EXPECT_EQ(group_->messages().size(), 1);
  ASSERT_EQ(ui_.snacks.size(), 1);
  EXPECT_TRUE(ui_.snackTexts()[0].startsWith("发送失败")) << ui_.snackTexts()[0].toStdString();
}

TEST_F(GroupSendingTest, FilesGoToTheGroupsOutboxAndEndTheQuoteAtOnce) {
  actions_->setReplying(receive(bob_, "send it"));
  const media::PickedMedia picked{.name = "a.png", .mime = "image/png", .size = 5, .path = {}, .read = {}};
  await(actions_->sendFiles({picked}));
  // The quote ends as soon as the files are handed over, while their row is still pending in the
  // outbox.
  EXPECT_FALSE(actions_->replying());
  const QList<chat::OutboxRow> rows = actions_->pendingOutbox();
  ASSERT_EQ(rows.size(), 1);
  // A row is itself a list; one picked file gives one row with one entry.
  ASSERT_EQ(rows[0].size(), 1);
  EXPECT_EQ(rows[0][0].name, "a.png");
}

}  // namespace
}  // namespace velaro::app::testing
