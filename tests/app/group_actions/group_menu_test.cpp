/*
 * Checks the menus of group messages and albums, and what happens when an entry is run. The menu
 * tests put the group, my role and the block list into a state, then compare the offered ids in
 * order. The action tests run an id through runMessageAction or runAlbumAction and look at the
 * callbacks, the scripted dialogs, the group's messages and the number of requests sent. An action
 * that reaches the relay needs relayAccepts beforehand, and a dialog needs its answer queued
 * before the action is run.
 */
#include <gtest/gtest.h>

#include "group_actions/mention_tokens.h"
#include "group_chat_fixture.h"
#include "l10n/localisation.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using Fields = models::Message::Fields;

// The number goes into the URL, so that two pictures of one test differ in their media.
MediaInfo picture(int n) {
  MediaInfo media;
  media.kind = "image";
  media.url = QStringLiteral("https://relay.test/o/%1").arg(n);
  media.name = "p.jpg";
  media.mime = "image/jpeg";
  return media;
}

class GroupMenuTest : public GroupChatTest {
 protected:
  models::Message pictureFrom(const QString& sid, int n) {
    return receive(sid, QString(), [n](Fields& f) { f.media = picture(n); });
  }
  // Bob's text mentioning Carol, replying to an earlier message.
  models::Message mentioningCarol() {
    // The earlier message has to be there first, since the reply field needs its id.
    const models::Message earlier = receive(carol_, "before");
    return receive(bob_, "hi " + mentionToken(carol_), [&](Fields& f) {
      f.mentions = {carol_};
      f.reply = earlier.id();
    });
  }
  // Counts the requests made so far, as a signed number that compares directly with plain
  // integers. Zero means that an action stayed on this device.
  qsizetype posts() const { return static_cast<qsizetype>(http_.requests.size()); }
};

// The lists are compared whole, so a new menu entry or a changed order fails here too.
TEST_F(GroupMenuTest, TheMenuFollowsMyRoleTheGroupAndTheSender) {
  struct Case {
    const char* name;
    bool admin;
    std::function<models::Message()> message;
    std::function<void()> after;  // applied once the message is there
    QStringList ids;
    bool reactions;
  };
  // The messages are made by functions, not up front, because each must arrive after the loop has
  // reset the group. The advance of 86'401'000 ms is a day (86'400'000) and one second: recall
  // disappears while pin stays. Blocking the sender of a text removes reply, translate, forward,
  // favorite and the reactions, but an admin can still pin it. A dissolved group keeps the entries
  // that need no send to the group.
  const std::vector<Case> cases{
      {"a member on a member's text",
       false,
       [&] { return receive(bob_, "hi"); },
       [] {},
       {"reply", "copy", "translate", "forward", "favorite", "report", "delete"},
       true},
      {"an admin on a member's text",
       true,
       [&] { return receive(bob_, "hi"); },
       [] {},
       {"reply", "copy", "translate", "forward", "favorite", "pin", "report", "delete"},
       true},
      {"an admin on a fresh text of mine",
       true,
       [&] { return sent("mine"); },
       [] {},
       {"reply", "copy", "translate", "forward", "favorite", "pin", "recall", "delete"},
       true},
      {"a text of mine over a day old",
       true,
       [&] { return sent("mine"); },
       [&] { clock_.advance(86'401'000); },
       {"reply", "copy", "translate", "forward", "favorite", "pin", "delete"},
       true},
      {"a blocked member's text",
       true,
       [&] { return receive(bob_, "hi"); },
       [&] { state().block(account_, bob_, "Bob"); },
       {"copy", "pin", "report", "delete"},
       false},
      {"a dissolved group",
       true,
       [&] { return sent("mine"); },
       [&] { group_->status = models::GroupStatus::dissolved; },
       {"copy", "translate", "forward", "favorite", "delete"},
       false},
      {"a group dropped from this device",
       false,
       [&] { return receive(bob_, "hi"); },
       [&] { group_->dropped = true; },
       {"copy", "translate", "forward", "favorite", "report", "delete"},
       false},
      {"a member's picture on the desktop",
       false,
       [&] { return pictureFrom(bob_, 1); },
       [] {},
       {"reply", "forward", "favorite", "sticker", "download", "report", "delete"},
       true},
      {"a blocked member's picture",
       false,
       [&] { return pictureFrom(bob_, 2); },
       [&] { state().block(account_, bob_, "Bob"); },
       {"sticker", "report", "delete"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Undoes what the case before may have left behind: a status, a drop, a block or a role. The
    // clock is not turned back, but a message made after the advance is fresh again by that clock.
    group_->status = models::GroupStatus::active;
    group_->dropped = false;
    state().unblock(account_, bob_);
    makeAdmin(me_, c.admin);
    const models::Message message = c.message();
    // The change comes once the message exists and before the menu is asked for, so the menu has
    // to follow the present state, not the one at arrival.
    c.after();
    const MessageOptions options = actions_->messageOptions(message);
    EXPECT_EQ(options.ids(), c.ids);
    EXPECT_EQ(options.reactions.isEmpty(), !c.reactions);
  }
}

// An album gets no sticker or download entry, which a single picture has.
TEST_F(GroupMenuTest, AnAlbumsMenuFollowsTheGroupAndItsSender) {
  const QList<models::Message> album{pictureFrom(bob_, 1), pictureFrom(bob_, 2)};
  EXPECT_EQ(actions_->albumOptions(album).ids(),
            (QStringList{"reply", "forward", "favorite", "report", "delete"}));
  EXPECT_FALSE(actions_->albumOptions(album).reactions.isEmpty());

  state().block(account_, bob_, "Bob");
  // For an album the block takes away favorite alone; a single picture of a blocked member loses
  // reply and forward as well.
  EXPECT_EQ(actions_->albumOptions(album).ids(), (QStringList{"reply", "forward", "report", "delete"}));

  // Bob is still blocked, so favorite stays away; what the status adds is the loss of reply and
  // the reactions.
  group_->status = models::GroupStatus::removed;
  const MessageOptions unusable = actions_->albumOptions(album);
  EXPECT_EQ(unusable.ids(), (QStringList{"forward", "report", "delete"}));
  EXPECT_TRUE(unusable.reactions.isEmpty());
}

// The phone's page keeps its own menu rules: no download, "收藏" even for
// a favorite, the reader's text in the favorite, calls in any group.
TEST_F(GroupMenuTest, ThePhonesPageOffersNoDownloadAlwaysFavoritesAndKeepsItsCalls) {
  // A second set of actions on the same group and state, so both pages can be asked about the same
  // message side by side.
  const std::unique_ptr<GroupChatActions> phone = makeActions(true);
  const models::Message text = mentioningCarol();
  await(phone->runMessageAction(text, "favorite"));
  // Looked up by the id of the group message, which also shows that the favorite is filed under
  // this group.
  const QList<models::FavItem> kept =
      state().favorites().itemsFor(*account_, models::FavChatKind::group, group_->gid, {text.id()},
                                   models::FavKind::text);
  ASSERT_EQ(kept.size(), 1);
  EXPECT_EQ(kept[0].text, "hi @Carol") << "the names, not the members' tokens";
  ASSERT_TRUE(kept[0].source);
  EXPECT_EQ(kept[0].source->senderName, "Bob") << "named by who sent it";

  EXPECT_TRUE(actions_->messageOptions(text).has("unfavorite"));
  EXPECT_EQ(phone->messageOptions(text).ids(),
            (QStringList{"reply", "copy", "translate", "forward", "favorite", "pin", "report", "delete"}));
  const models::Message shot = pictureFrom(bob_, 1);
  EXPECT_TRUE(actions_->messageOptions(shot).has("download"));
  EXPECT_EQ(phone->messageOptions(shot).ids(),
            (QStringList{"reply", "forward", "favorite", "sticker", "pin", "report", "delete"}));

  // In the dissolved round the two differ: the phone still offers calls, the desktop does not.
  for (const auto status : {models::GroupStatus::active, models::GroupStatus::dissolved}) {
    group_->status = status;
    EXPECT_TRUE(phone->offersCalls());
    EXPECT_EQ(actions_->offersCalls(), status == models::GroupStatus::active);
  }
}

TEST_F(GroupMenuTest, CopyForwardAndReportUseTheTextAsTheReaderSeesIt) {
  const models::Message message = mentioningCarol();
  QList<QString> copied;
  // The page's callbacks are replaced by recorders before any action runs; copy, forward and
  // report hand their result to these.
  actions_->copyText = [&](const QString& text) { copied.append(text); };
  QList<models::Message> forwarded;
  actions_->forward = [&](const models::Message& m) { forwarded.append(m); };
  QList<QStringList> reports;
  actions_->reportUser = [&](const QString& name, const QString& sid, const QString& reported) {
    reports.append({name, sid, reported});
  };

  await(actions_->runMessageAction(message, "copy"));
  await(actions_->runMessageAction(message, "forward"));
  await(actions_->runMessageAction(message, "report"));

  EXPECT_EQ(copied, QList<QString>{"hi @Carol"});
  EXPECT_EQ(ui_.snackTexts(), QList<QString>{"已复制"});
  ASSERT_EQ(forwarded.size(), 1);
  const Fields& plain = forwarded[0].fields();
  EXPECT_EQ(plain.id, message.id());
  EXPECT_EQ(plain.at, message.at());
  EXPECT_EQ(plain.text, "hi @Carol");
  // A forwarded text is rebuilt rather than passed on: id, time and the readable text remain,
  // while the sender, the mentions and the quoted message are left behind. The token has already
  // become "@Carol", so the mention list is no longer needed to read it.
  EXPECT_TRUE(plain.from.isEmpty() && plain.mentions.isEmpty() && plain.reply.isEmpty());
  EXPECT_EQ(reports, (QList<QStringList>{{"Bob", bob_, "hi @Carol"}}));

  const models::Message shot = pictureFrom(bob_, 3);
  await(actions_->runMessageAction(shot, "forward"));
  ASSERT_EQ(forwarded.size(), 2);
  EXPECT_EQ(forwarded[1].media(), shot.media()) << "media travels as it is";
  EXPECT_EQ(forwarded[1].from(), bob_);
  await(actions_->runMessageAction(shot, "report"));
  // A picture has no text of its own, so the report carries the same placeholder that a summary
  // shows.
  EXPECT_EQ(reports.last(), (QStringList{"Bob", bob_, t("[图片]")}));

  // A place or a card is more than its text: it goes whole, as media does.
  const models::Message place = receive(bob_, "", [](models::Message::Fields& f) {
    f.location = LocationInfo{31.2304, 121.4737, 0, QStringLiteral("人民广场"), QStringLiteral("人民大道")};
  });
  const models::Message card = receive(bob_, "", [&](models::Message::Fields& f) {
    f.card = CardInfo{carol_, QStringLiteral("Carol"), QStringLiteral("im://add/x"), {}, {}};
  });
  // Both have empty text, so rebuilding them from the text alone would lose their content. That
  // the sender is kept tells a whole message from a rebuilt one.
  for (const models::Message& whole : {place, card}) {
    await(actions_->runMessageAction(whole, "forward"));
    EXPECT_EQ(forwarded.last().location(), whole.location());
    EXPECT_EQ(forwarded.last().card(), whole.card());
    EXPECT_EQ(forwarded.last().from(), bob_) << "the whole message";
  }
}

TEST_F(GroupMenuTest, ReplyQuotesAndFocusesAndDeleteAsksFirst) {
  const models::Message message = receive(bob_, "hi");
  int focused = 0;
  actions_->focusInput = [&] { ++focused; };
  await(actions_->runMessageAction(message, "reply"));
  ASSERT_TRUE(actions_->replying());
  EXPECT_EQ(actions_->replying()->id(), message.id());
  EXPECT_EQ(focused, 1);

  // First a refusal, then a consent: the same action runs twice, and the message may go only the
  // second time.
  ui_.confirmAnswers = {false, true};
  await(actions_->runMessageAction(message, "delete"));
  EXPECT_EQ(group_->messages().size(), 1);
  await(actions_->runMessageAction(message, "delete"));
  EXPECT_TRUE(group_->messages().isEmpty());
  ASSERT_EQ(ui_.confirms.size(), 2);
  EXPECT_EQ(ui_.confirms[0].title, "删除这条消息？");
  EXPECT_EQ(ui_.confirms[0].content, "是否删除本条消息");
  EXPECT_TRUE(ui_.confirms[0].destructive);
  EXPECT_EQ(posts(), 0) << "only this device";
}

TEST_F(GroupMenuTest, AlbumActionsWorkOnTheFirstOrAllOfItsMessages) {
  const QList<models::Message> album{pictureFrom(bob_, 1), pictureFrom(bob_, 2)};
  QList<QStringList> forwarded;
  // Adds one list for each call, so a single entry with two ids shows that the album went out in
  // one piece, in its order.
  actions_->forwardAll = [&](const QList<models::Message>& messages) {
    forwarded.append(QStringList());
    for (const models::Message& m : messages) forwarded.last().append(m.id());
  };
  await(actions_->runAlbumAction(album, "reply"));
  await(actions_->runAlbumAction(album, "forward"));
  ASSERT_TRUE(actions_->replying());
  EXPECT_EQ(actions_->replying()->id(), album[0].id());
  EXPECT_EQ(forwarded, (QList<QStringList>{{album[0].id(), album[1].id()}}));

  // A reaction is sent to the group, so the relay must be ready first. The mark lands on the
  // album's first picture, as the reply did.
  relayAccepts();
  await(actions_->runAlbumAction(album, "react:👍"));
  EXPECT_EQ(actions_->myReactions(album[0]), QSet<QString>{"👍"});

  // No answer at all counts as a no, just like an explicit refusal.
  ui_.confirmAnswers = {std::nullopt, true};
  await(actions_->runAlbumAction(album, "delete"));
  EXPECT_EQ(group_->messages().size(), 2) << "a dismissed question deletes nothing";
  await(actions_->runAlbumAction(album, "delete"));
  EXPECT_TRUE(group_->messages().isEmpty());
  // The number in the title is the album's size, here 2.
  EXPECT_EQ(ui_.confirms[0].title, "删除这 2 项？");
  EXPECT_EQ(ui_.confirms[0].content, "只删除本机的记录，对方那边不受影响");
}

// The part of the action after "react:" is the reaction itself. Running it again takes the mark
// back, and that is a send of its own, hence two posts.
TEST_F(GroupMenuTest, ReactionsToggleOnlyInAUsableGroupAndHideBlockedMembers) {
  const models::Message message = receive(bob_, "hi");
  relayAccepts(2);
  await(actions_->runMessageAction(message, "react:👍"));
  EXPECT_EQ(actions_->myReactions(message), QSet<QString>{"👍"});
  clock_.advance(1);  // a later mark replaces the earlier one
  await(actions_->runMessageAction(message, "react:👍"));
  EXPECT_TRUE(actions_->myReactions(message).isEmpty());
  EXPECT_EQ(posts(), 2);

  // These marks are applied straight to the group, so they cost no post. OK has Bob and Carol, the
  // smile has Bob alone.
  group_->applyReaction(message.id(), "OK", bob_, {.on = true, .ts = clock_.nowMs(), .op = "op-b"});
  group_->applyReaction(message.id(), "OK", carol_, {.on = true, .ts = clock_.nowMs(), .op = "op-c"});
  group_->applyReaction(message.id(), "😊", bob_, {.on = true, .ts = clock_.nowMs(), .op = "op-b2"});
  state().block(account_, bob_, "Bob");
  const auto chips = actions_->reactionsOf(message);
  ASSERT_TRUE(chips);
  // With Bob blocked, OK shrinks to Carol, and the smile goes altogether instead of staying as a
  // chip without members. My own mark was taken back and leaves no chip either.
  EXPECT_EQ(*chips, (models::Thread::ReactionList{{"OK", {carol_}}}));

  group_->status = models::GroupStatus::left;
  await(actions_->runMessageAction(message, "react:OK"));
  EXPECT_EQ(posts(), 2) << "nothing is sent from a group I left";
  EXPECT_TRUE(ui_.snacks.isEmpty());
}

TEST_F(GroupMenuTest, NamesAndQuotesHideBlockedMembersMessages) {
  const models::Message mine = sent("mine");
  const models::Message bobs = mentioningCarol();
  const models::Message shot = pictureFrom(bob_, 1);
  // A null pointer stands for a quoted message that can't be found: the sender is unknown and the
  // summary says it was deleted.
  EXPECT_EQ(actions_->replySender(nullptr), "未知用户");
  EXPECT_EQ(actions_->replySender(&mine), "我");
  EXPECT_EQ(actions_->replySender(&bobs), "Bob");
  EXPECT_EQ(actions_->quoteSummary(nullptr), "原消息已删除");
  EXPECT_EQ(actions_->summary(bobs), "hi @Carol");
  EXPECT_EQ(actions_->summary(shot), t("[图片]"));

  // The same messages are asked about again after the block; Bob's text is hidden in the summary
  // and in a quote, mine is untouched.
  state().block(account_, bob_, "Bob");
  EXPECT_EQ(actions_->summary(bobs), "已屏蔽的消息");
  EXPECT_EQ(actions_->quoteSummary(&bobs), "已屏蔽的消息");
  EXPECT_EQ(actions_->quoteSummary(&mine), "mine");
}

}  // namespace
}  // namespace velaro::app::testing
