// The bubbles of a conversation built from a real state: the opened form,
// quotes, reaction chips and what the menu offers.
#include "screens/bubble/conversation_bubbles.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app_state_fixture.h"
#include "models/friends.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using F = models::Message::Fields;

// Sets up one account with one friend, Bob, and their conversation in a real state. Tests add
// messages and reactions to the conversation, then ask ConversationBubbles for the input that a
// bubble would get.
class ConversationBubblesTest : public AppStateTest {
 protected:
  ConversationBubblesTest() {
    identity = addIdentity("m1");
    account = addAccount(*identity, "u1");
    bob = addFriend(*account, "S-bob");
    bob->nickname = QStringLiteral("Bob");
    state().setMaster(identity);
    state().setCurrent(account);
    conversation = state().conversationWith(account, bob);
  }
  // The edit runs after the defaults, so it can replace them; without it message "a" reads "hi a".
  // The virtual clock is not moved here, so messages added in a row share one time. The returned
  // message is a copy, and later changes to the conversation do not reach it.
  models::Message add(const QString& id, const std::function<void(F&)>& edit = {}) {
    F fields{
        .id = id, .at = models::timeFromMilliseconds(clock_.nowMs()), .text = QStringLiteral("hi ") + id};
    if (edit) edit(fields);
    conversation->messages().append(models::Message(fields));
    return conversation->messages().last();
  }
  // An empty noticeId stands for an ordinary conversation. Without a favorite test, the source
  // goes by the favourites stored in the account, which one test below depends on.
  ConversationBubbles bubbles(QString noticeId = {}, ConversationBubbles::FavoriteTest favorite = {}) {
    return ConversationBubbles(state(), account, conversation, std::move(noticeId), clock_, nullptr,
                               std::move(favorite));
  }

  MasterPtr identity;
  AccountPtr account;
  FriendPtr bob;
  ConversationPtr conversation;
};

// Four messages cover the cases: a is one's own, b answers it, c answers Bob's b, and d answers
// zz, which does not exist.
TEST_F(ConversationBubblesTest, QuotesNameTheSenderAndTellAGoneMessage) {
  add("a", [](F& f) { f.out = true; });
  const models::Message toMine = add("b", [](F& f) { f.reply = "a"; });
  const models::Message toBobs = add("c", [](F& f) {
    f.out = true;
    f.reply = "b";
  });
  const models::Message toGone = add("d", [](F& f) { f.reply = "zz"; });
  const ConversationBubbles source = bubbles();

  const BubbleInput mine = source.input(toMine);
  ASSERT_TRUE(mine.quote);
  EXPECT_EQ(mine.quote->sender, "我");
  EXPECT_TRUE(mine.quote->tappable);
  EXPECT_EQ(source.input(toBobs).quote->sender, "Bob");
  const BubbleInput gone = source.input(toGone);
  EXPECT_FALSE(gone.quote->tappable) << "nothing to scroll to";
  EXPECT_EQ(quoteView(*gone.quote).text, "原消息已删除");
  // Added after the source was made. It answers nothing, so it must have no quote at all, unlike
  // d, which keeps one with a substitute text.
  EXPECT_FALSE(source.input(add("e")).quote);
}

TEST_F(ConversationBubblesTest, ReactionsPinsAndFavouritesReachTheChipsAndTheMenu) {
  // Copied before any reaction or pin is applied, so what the input shows must come from the
  // conversation.
  const models::Message message = add("a");
  conversation->applyReaction("a", "👍", account->sid(), {true, 1, "op1"});
  conversation->applyReaction("a", "👍", "S-bob", {true, 2, "op2"});
  conversation->applyReaction("a", "OK", "S-bob", {true, 3, "op3"});
  conversation->applyPin("a", {true, 4, "op4", "S-bob"});

  const BubbleInput input =
      bubbles({}, [](const QList<models::Message>& m) { return m.first().id() == "a"; }).input(message);
  EXPECT_TRUE(input.favorited);
  ASSERT_EQ(input.reactions.size(), 2);
  ASSERT_TRUE(input.options);
  EXPECT_EQ(input.options->mine, (QSet<QString>{"👍"}));
  EXPECT_TRUE(input.options->has("unfavorite"));
  const auto pin =
      std::ranges::find_if(input.options->actions, [](const MessageAction& a) { return a.id == "pin"; });
  ASSERT_NE(pin, input.options->actions.end());
  // The entry keeps the id "pin" but its label turns to unpinning, as Bob has already pinned the
  // message.
  EXPECT_EQ(pin->label, "取消置顶");

  MessageBubbleModel bubble(input, clock_, nullptr);
  QStringList chips;
  for (const QVariant& chip : bubble.reactions()) {
    const QVariantMap map = chip.toMap();
    chips.append(map.value("value").toString() + (map.value("mine").toBool() ? "*" : ""));
  }
  EXPECT_EQ(chips, (QStringList{"OK", "👍*"})) << "in the quick reactions' order, mine marked";
  EXPECT_TRUE(bubble.timeLine().star);
}

TEST_F(ConversationBubblesTest, TheMenuOffersToUnfavoriteWhatAFavoriteOfThisChatHolds) {
  const models::Message album = add("a");
  const models::Message elsewhere = add("b");
  const models::Message plain = add("c");
  // One matching id among several is enough: "a" stands beside "x" and still counts. The next two
  // entries each differ in one point, a group instead of this chat's kind and another chat id, so
  // b and c must not count.
  account->favorites.append({.id = "f1", .source = models::FavSource{.chatId = "S-bob", .msgIds = {"x", "a"}}});
  account->favorites.append(
      {.id = "f2", .source = models::FavSource{.chatKind = models::FavChatKind::group, .chatId = "S-bob", .msgIds = {"b"}}});
  account->favorites.append({.id = "f3", .source = models::FavSource{.chatId = "S-other", .msgIds = {"c"}}});
  const ConversationBubbles source = bubbles();
  const std::pair<const models::Message*, const char*> cases[] = {
      {&album, "unfavorite"}, {&elsewhere, "favorite"}, {&plain, "favorite"}};
  for (const auto& [message, entry] : cases) {
    const BubbleInput input = source.input(*message);
    ASSERT_TRUE(input.options);
    EXPECT_TRUE(input.options->has(entry)) << message->id().toStdString();
    // The star and the menu entry have to agree, so both are checked against the same expectation.
    EXPECT_EQ(input.favorited, QString::fromLatin1(entry) == "unfavorite");
  }
}

TEST_F(ConversationBubblesTest, RunningWorkAndNoticeThreadsShapeTheMenu) {
  const models::Message message = add("a");
  state().markTranslating("a");
  const BubbleInput input = bubbles().input(message);
  EXPECT_TRUE(input.translating);
  EXPECT_FALSE(input.options->has("translate")) << "one translation at a time";
  EXPECT_FALSE(bubbles("notice-1").input(message).options->has("reply"));
}

TEST_F(ConversationBubblesTest, ALockedMessageStaysLockedAndARefreshUpdatesTheSameBubble) {
  const models::Message sealed = add("a", [](F& f) {
    f.sealed = QByteArray("sealed");
    f.text.clear();
    f.pinHint = "生日";
  });
  const ConversationBubbles source = bubbles();
  const std::unique_ptr<MessageBubbleModel> bubble = source.make(sealed);
  EXPECT_EQ(bubble->content(), "locked");
  EXPECT_FALSE(bubble->input().options->has("copy"));

  // Connected after make(), so the count covers the refresh alone.
  QSignalSpy changed(bubble.get(), &MessageBubbleModel::changed);
  // The same bubble object takes the recalled message and goes from locked to a notice with one
  // changed signal. The message came from Bob, so the notice speaks of the other side.
  source.refresh(*bubble, sealed.toRecalled());
  EXPECT_EQ(changed.size(), 1);
  EXPECT_EQ(bubble->form(), MessageBubbleModel::BubbleForm::Notice);
  EXPECT_EQ(bubble->noticeText(), "对方撤回了一条消息");
}

}  // namespace
}  // namespace velaro::app::testing
