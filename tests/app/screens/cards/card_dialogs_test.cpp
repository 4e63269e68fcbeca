/*
 * Checks contact cards at two levels. The first three tests pass a CardInfo through cardPage() and
 * compare the resulting page, or a CardDialogModel built on it, with the expected texts and
 * avatars. The others open a card through WindowCardDialogs on a window host, press its button or
 * close it, and wait for the Pending of showCard() before they look at what was started.
 * Invitations handed on for adding are collected in addsOpened, and the fixture's clock decides
 * which invitations have expired.
 */
#include <gtest/gtest.h>

#include <QDateTime>

#include "chat_fixture.h"
#include "invites/invite_link.h"
#include "screens/cards/card_dialog_model.h"
#include "screens/cards/window_card_dialogs.h"
#include "screens/chat/chat_page_hooks.h"
#include "screens/kit/text_dialog_model.h"
#include "screens/kit/window_ui_host.h"

// The contact card dialog over a real application state: what it shows for
// each kind of card and what its button starts once it has closed.
namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

constexpr qint64 kDayMs = 86'400'000;

class CardDialogs : public ChatTest {
 protected:
  CardDialogs() {
    peer_->username = QStringLiteral("peter");
    peer_->nickname = QStringLiteral("Pete");
    peer_->markChanged();
    clock_.advance(100 * kDayMs);
  }

  models::Time now() const { return models::timeFromMilliseconds(clock_.nowMs()); }
  // The invitation text of a card of sid, valid for the given time from now.
  QString invite(const QString& sid, qint64 validMs, const QString& username = QStringLiteral("ann")) const {
    // validMs is added to the test clock's time, so 0 expires at exactly now() and -1 one
    // millisecond before it; both are used as expired invitations.
    invites::InviteLink link{.h = sid, .e = models::timeFromMilliseconds(clock_.nowMs() + validMs), .t = "token"};
    link.u = username;
    return link.toUri();
  }
  CardInfo card(const QString& sid, const QString& invite = {}) const {
    return CardInfo{.sid = sid, .username = QStringLiteral("ann"), .invite = invite, .avatar = {}, .nickname = "Ann"};
  }
  // Null means either no dialog or a last dialog of another type. That lets the tests tell the
  // card from the greeting prompt, which prompt() looks for in the same row.
  CardDialogModel* shown() {
    const int rows = ui.dialogList()->rowCount();
    return rows == 0 ? nullptr : qobject_cast<CardDialogModel*>(ui.dialogList()->at(rows - 1));
  }
  TextDialogModel* prompt() {
    const int rows = ui.dialogList()->rowCount();
    return rows == 0 ? nullptr : qobject_cast<TextDialogModel*>(ui.dialogList()->at(rows - 1));
  }

  // Declared before dialogs, which is built with a reference to it: members are constructed in
  // this order and destroyed in reverse.
  WindowUiHost ui{clock_};
  QList<invites::InviteLink> addsOpened;
  bool phone = false;
  // Both callbacks go through this, so phone is read when it is asked for, and a test can still
  // set it in its body before showing a card.
  WindowCardDialogs dialogs{ui, state(), clock_,
                             [this](AccountPtr, invites::InviteLink link) { addsOpened.append(link); },
                             [this] { return phone; }};
};

TEST_F(CardDialogs, EachKindOfCardShowsItsStateAndButton) {
  struct Case {
    const char* what;
    // A function, not a finished card, so that a case can change the account when its turn comes.
    // The pending request of one case is thus added after the loop has cleared account_->pending.
    std::function<CardInfo()> card;
    bool referable;
    QString name;
    QString validity;  // empty: no line and no QR code
    QString action;    // empty: no button
    bool enabled;
  };
  const QString expiry = QDateTime::fromMSecsSinceEpoch(clock_.nowMs() + 3 * kDayMs).toString("MM-dd HH:mm");
  // An invitation must end after now to count as valid: 3 days ahead gives the date, while 0 and
  // -1 ms both give the expired label and a disabled button. Without an invitation, referable
  // decides for a stranger: true offers the request, false leaves no button.
  const Case cases[] = {
      {"an invitation still valid", [&] { return card("S-ann", invite("S-ann", 3 * kDayMs)); }, false, "Ann",
       "有效期至 " + expiry, "发送好友请求", true},
      {"an invitation expired", [&] { return card("S-ann", invite("S-ann", -1)); }, false, "Ann",
       "名片 · 已过期", "已过期", false},
      {"an invitation expiring this instant", [&] { return card("S-ann", invite("S-ann", 0)); }, false, "Ann",
       "名片 · 已过期", "已过期", false},
      {"a friend's card shows the friend's name",
       [&] {
         // The card still carries the nickname Ann, so the expected Pete can only come from the
         // friend's own entry.
         CardInfo c = card(peer_->sid);
         c.username = QStringLiteral("peter");
         return c;
       },
       true, "Pete", "", "已是好友", true},
      {"a card from a 1:1 chat without invitation", [&] { return card("S-ann"); }, true, "Ann", "",
       "发送好友请求", true},
      {"the same once a request is pending",
       [&] {
         account_->pending[QStringLiteral("S-ann")] = models::PendingRequest{.peerSid = QStringLiteral("S-ann")};
         return card("S-ann");
       },
       true, "Ann", "", "已申请", false},
      {"a card without invitation from elsewhere", [&] { return card("S-ann"); }, false, "Ann", "", "",
       false},
      {"the user's own card", [&] { return card(account_->sid(), invite(account_->sid(), kDayMs)); }, false,
       "Ann", "有效期至 " + QDateTime::fromMSecsSinceEpoch(clock_.nowMs() + kDayMs).toString("MM-dd HH:mm"),
       "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    account_->pending = {};
    const CardPage page = cardPage(*account_, c.card(), c.referable, now());
    CardDialogModel model(page, nullptr);
    EXPECT_EQ(model.name(), c.name);
    EXPECT_EQ(model.validity(), c.validity);
    EXPECT_EQ(model.qrText().isEmpty(), c.validity.isEmpty()) << "the QR code shows with any invitation";
    EXPECT_EQ(model.actionLabel(), c.action);
    EXPECT_EQ(model.actionEnabled(), c.enabled);
  }
}

TEST_F(CardDialogs, TheIdLineShowsOnlyAUsernameThatIsNotTheName) {
  struct Case {
    const char* what;
    QString username, nickname, line;
  };
  // In the last case the empty nickname leaves ann as the name, so an ID line would show the same
  // word twice.
  const Case cases[] = {
      {"a nickname and a username", "ann", "Ann", "ID: ann"},
      {"no username", "", "Ann", ""},
      {"the username is the name", "ann", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CardInfo shown{.sid = "S-ann", .username = c.username, .invite = {}, .avatar = {}, .nickname = c.nickname};
    CardDialogModel model(cardPage(*account_, shown, false, now()), nullptr);
    EXPECT_EQ(model.usernameLine(), c.line);
  }
  CardInfo friendsCard = card(peer_->sid);
  // The card's nickname is Ann, so comparing the username with the card would give "ID: Pete". The
  // empty line proves the comparison uses the friend's name, Pete.
  friendsCard.username = QStringLiteral("Pete");
  EXPECT_EQ(CardDialogModel(cardPage(*account_, friendsCard, false, now()), nullptr).usernameLine(), "")
      << "a friend's name is the friend's own, and a username equal to it is not repeated";
}

TEST_F(CardDialogs, AFriendsCardShowsTheFriendsAvatarAndAnOwnCardTheAccounts) {
  // The friend's entry and the card hold different presets, so the result shows which one was
  // taken.
  peer_->avatar = QStringLiteral("preset-7");
  CardInfo friendsCard = card(peer_->sid);
  friendsCard.avatar = QStringLiteral("preset-1");
  EXPECT_EQ(cardPage(*account_, friendsCard, false, now()).avatar.picked, "preset-7");
  const AccountPtr other = addAccount(*identity_, "u2");
  EXPECT_EQ(cardPage(*account_, card(other->sid()), false, now()).avatar, chat::accountAvatar(*other))
      << "another sub-account of the same identity is the user's own too";
  CardInfo stranger = card("S-ann");
  stranger.avatar = QStringLiteral("preset-1");
  EXPECT_EQ(cardPage(*account_, stranger, false, now()).avatar.picked, "preset-1");
}

TEST_F(CardDialogs, TheButtonOfAnAddableCardOpensTheAddPageAfterTheDialogClosed) {
  const CardInfo addable = card("S-ann", invite("S-ann", kDayMs));
  const Pending<void> showing = Pending<void>::of(dialogs.showCard(account_, addable, false));
  ASSERT_NE(shown(), nullptr);
  shown()->runAction();
  ASSERT_TRUE(until([&] { return showing.isDone(); }));
  EXPECT_EQ(ui.dialogList()->rowCount(), 0);
  ASSERT_EQ(addsOpened.size(), 1);
  EXPECT_EQ(addsOpened[0].toUri(), addable.invite);
}

TEST_F(CardDialogs, TheButtonOfAFriendsCardOpensTheChatWithTheFriend) {
  // chatPageHooks() gives access to hooks shared beyond this fixture, so a copy is kept and put
  // back once the test's own hook has recorded the opened chat.
  const ChatPageHooks before = chatPageHooks();
  QList<FriendPtr> chats;
  chatPageHooks().showChatPage = [&](AccountPtr, FriendPtr contact, QString) { chats.append(contact); };
  const Pending<void> showing = Pending<void>::of(dialogs.showCard(account_, card(peer_->sid), true));
  ASSERT_NE(shown(), nullptr);
  shown()->runAction();
  ASSERT_TRUE(until([&] { return showing.isDone(); }));
  chatPageHooks() = before;
  EXPECT_EQ(chats, QList<FriendPtr>{peer_});
  EXPECT_TRUE(addsOpened.isEmpty());
}

TEST_F(CardDialogs, OnThePhoneTheCardIsItsPageWithTheSameButton) {
  phone = true;
  const CardInfo addable = card("S-ann", invite("S-ann", kDayMs));
  const Pending<void> showing = Pending<void>::of(dialogs.showCard(account_, addable, false));
  ASSERT_NE(shown(), nullptr);
  EXPECT_TRUE(shown()->sheet());
  shown()->runAction();
  ASSERT_TRUE(until([&] { return showing.isDone(); }));
  EXPECT_EQ(addsOpened.size(), 1) << "the add-friend page opens for its invite";
}

TEST_F(CardDialogs, ClosingOrADisabledButtonStartsNothing) {
  const Pending<void> closing = Pending<void>::of(dialogs.showCard(account_, card("S-ann", invite("S-ann", -1)), false));
  ASSERT_NE(shown(), nullptr);
  shown()->runAction();
  EXPECT_NE(shown(), nullptr) << "an expired card's button does nothing";
  shown()->close();
  ASSERT_TRUE(until([&] { return closing.isDone(); }));
  // This card is still valid, so its button could have opened the add page; dismissing it must end
  // showCard() without that.
  const Pending<void> dismissing =
      Pending<void>::of(dialogs.showCard(account_, card("S-ann", invite("S-ann", kDayMs)), false));
  shown()->dismiss();
  ASSERT_TRUE(until([&] { return dismissing.isDone(); }));
  EXPECT_TRUE(addsOpened.isEmpty());
  EXPECT_EQ(ui.dialogList()->rowCount(), 0);
}

TEST_F(CardDialogs, AReferredRequestAsksForAGreetingAndACancelSendsNothing) {
  // With no invitation but referable true, the button leads to a greeting prompt instead of the
  // add page.
  const Pending<void> showing = Pending<void>::of(dialogs.showCard(account_, card("S-ann"), true));
  ASSERT_NE(shown(), nullptr);
  shown()->runAction();
  ASSERT_TRUE(until([&] { return prompt() != nullptr; }));
  EXPECT_EQ(prompt()->property("title").toString(), "加为好友");
  EXPECT_EQ(prompt()->property("hint").toString(), "打个招呼（可选）");
  // Dismissing the prompt also has to finish the showCard() call that led to it, and no pending
  // entry may be left for S-ann.
  prompt()->dismiss();
  ASSERT_TRUE(until([&] { return showing.isDone(); }));
  EXPECT_FALSE(account_->pending.contains(QStringLiteral("S-ann")));
}

}  // namespace
}  // namespace velaro::app::testing
