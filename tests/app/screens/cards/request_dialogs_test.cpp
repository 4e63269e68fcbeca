/*
 * Checks the texts and rules of the friend request and re-apply dialogs, and what their answers do
 * to the account. Wording and validation are read from models built directly with a null host. The
 * complete flows go through WindowCardDialogs instead: a test starts the task, takes the dialog
 * from the host's list, answers it and waits for the task to end before it looks at the account.
 * Times are counted back from the fixture's clock, which stands still while a table of cases runs.
 */
#include <gtest/gtest.h>

#include "chat_fixture.h"
#include "screens/cards/reapply_dialog_model.h"
#include "screens/cards/request_dialog_model.h"
#include "screens/cards/window_card_dialogs.h"
#include "screens/kit/window_ui_host.h"

// The friend request and re-apply dialogs over a real application state.
namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

constexpr qint64 kMinuteMs = 60'000;
constexpr qint64 kHourMs = 60 * kMinuteMs;
constexpr qint64 kDayMs = 24 * kHourMs;

class RequestDialogs : public ChatTest {
 protected:
  // The oldest case goes back seven days, so a start 100 days on keeps its time after the clock's
  // beginning.
  RequestDialogs() { clock_.advance(100 * kDayMs); }

  models::Time now() const { return models::timeFromMilliseconds(clock_.nowMs()); }
  models::Time ago(qint64 ms) const { return models::timeFromMilliseconds(clock_.nowMs() - ms); }
  template <class T>
  T* shown() {
    // Takes the last dialog in the host's list. The result is null when the list is empty or when
    // that dialog is of another type, so check it before use.
    const int rows = ui.dialogList()->rowCount();
    return rows == 0 ? nullptr : qobject_cast<T*>(ui.dialogList()->at(rows - 1));
  }

  WindowUiHost ui{clock_};
  // No test here follows an invitation link, so the callback does nothing. The host is declared
  // first because the dialogs are built on it.
  WindowCardDialogs dialogs{ui, state(), clock_, [](AccountPtr, invites::InviteLink) {}};
};

TEST_F(RequestDialogs, ARequestTellsItsAgeAndTheWholeDaysItStillHolds) {
  struct Case {
    qint64 ageMs;
    QString line;
  };
  // A request holds for seven days, and both numbers are rounded down. At 5 days and 1 hour, 1 day
  // and 23 hours are left, which reads as 1 day; at exactly 5 days it is still 2. With less than a
  // whole day left the line says today.
  const Case cases[] = {
      {30'000, "刚刚送出申请 · 6 天内没回应会过期"},
      {5 * kMinuteMs, "5分钟前送出申请 · 6 天内没回应会过期"},
      {3 * kHourMs, "3小时前送出申请 · 6 天内没回应会过期"},
      {5 * kDayMs, "5天前送出申请 · 2 天内没回应会过期"},
      {5 * kDayMs + kHourMs, "5天前送出申请 · 1 天内没回应会过期"},
      {6 * kDayMs + 23 * kHourMs, "6天前送出申请 · 今天内没回应会过期"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line.toStdString());
    const models::FriendRequest request{.sid = "S-ann", .at = ago(c.ageMs), .username = "ann"};
    EXPECT_EQ(RequestDialogModel(request, now(), nullptr).line(), c.line);
  }
}

TEST_F(RequestDialogs, ARequestIsTitledByItsUsernameAndShowsItsGreetingOnlyWhenThereIsOne) {
  const models::FriendRequest anonymous{.sid = "S-ann", .at = now()};
  RequestDialogModel bare(anonymous, now(), nullptr);
  EXPECT_EQ(bare.title(), "未知用户");
  // Without a username the title falls back to a general word, but the avatar is still seeded with
  // the sid.
  EXPECT_EQ(bare.avatar().value("seed").toString(), "S-ann");
  EXPECT_EQ(bare.greeting(), "");
  const models::FriendRequest greeted{.sid = "S-ann", .at = now(), .greeting = "我是安", .username = "ann"};
  RequestDialogModel withGreeting(greeted, now(), nullptr);
  EXPECT_EQ(withGreeting.title(), "ann");
  EXPECT_EQ(withGreeting.greeting(), "我是安");
}

TEST_F(RequestDialogs, DecliningRemovesTheRequestAndLaterKeepsIt) {
  const models::FriendRequest request{.sid = "S-ann", .at = now(), .greeting = "hi", .username = "ann"};
  account_->requests.append(request);
  const Pending<void> later = Pending<void>::of(dialogs.showRequest(account_, request));
  ASSERT_NE(shown<RequestDialogModel>(), nullptr);
  // Closing with later ends the task and leaves the account's list alone, so the same request can
  // be shown again below.
  shown<RequestDialogModel>()->later();
  ASSERT_TRUE(until([&] { return later.isDone(); }));
  EXPECT_EQ(account_->requests.size(), 1);

  const Pending<void> declining = Pending<void>::of(dialogs.showRequest(account_, request));
  shown<RequestDialogModel>()->decline();
  ASSERT_TRUE(until([&] { return declining.isDone(); }));
  EXPECT_TRUE(account_->requests.isEmpty());
  EXPECT_EQ(ui.dialogList()->rowCount(), 0);
}

TEST_F(RequestDialogs, TheReapplyStatusFollowsThePendingRequest) {
  struct Sent {
    qint64 ageMs;
    bool renew = false;
  };
  struct Case {
    const char* what;
    // Empty means the account holds no pending entry for the friend.
    std::optional<Sent> pending;
    bool reapplied;
    QString status;
  };
  // An entry marked renew is passed over, as if nothing had been sent. The limit is sharp: at 6
  // days and 12 hours the request still holds for today, at exactly 7 days it has expired.
  const Case cases[] = {
      {"nothing asked yet", std::nullopt, false, "已断联，可以重新申请"},
      {"asked again", std::nullopt, true, "已申请，等待对方同意"},
      {"a renewal is not a new request", Sent{kHourMs, true}, false, "已断联，可以重新申请"},
      {"sent two hours ago", Sent{2 * kHourMs}, false, "2小时前送出申请 · 6 天内没回应会过期"},
      {"on its last day", Sent{6 * kDayMs + 12 * kHourMs}, false, "6天前送出申请 · 今天内没回应会过期"},
      {"a week old", Sent{7 * kDayMs}, false, "上次申请已过期，可以再次申请"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one account, so an entry left by the case before would decide this one.
    account_->pending = {};
    if (c.pending)
      account_->pending[peer_->sid] =
          models::PendingRequest{.peerSid = peer_->sid, .renew = c.pending->renew, .sentAt = ago(c.pending->ageMs)};
    peer_->reapplied = c.reapplied;
    EXPECT_EQ(reapplyStatus(*account_, *peer_, now()), c.status);
  }
}

TEST_F(RequestDialogs, TheGreetingCountsTrimmedCharactersAndNeedsFiveToAHundred) {
  struct Case {
    QString note;
    QString counter;
    QString error;
    bool valid;
  };
  // Characters are counted as a reader sees them. The joined family is one, the thumb with its
  // skin tone is one, and three Chinese characters make 5. The error text appears for 1 to 4
  // characters; an empty note and one of 101 are invalid without it.
  const Case cases[] = {
      {"", "0/100", "", false},
      {"   ", "0/100", "", false},
      {"a", "1/100", "至少 5 个字", false},
      {"😀😀😀😀", "4/100", "至少 5 个字", false},
      {"👨‍👩‍👧‍👦👍🏽你好吗", "5/100", "", true},
      {"  hello  ", "5/100", "", true},
      {QString(100, u'字'), "100/100", "", true},
      {QString(101, u'字'), "101/100", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note.toStdString());
    ReapplyDialogModel model(*account_, *peer_, now(), nullptr);
    model.setNote(c.note);
    EXPECT_EQ(model.counter(), c.counter);
    EXPECT_EQ(model.error(), c.error);
    EXPECT_EQ(model.valid(), c.valid);
  }
}

TEST_F(RequestDialogs, TheFieldKeepsAHundredCharactersNotCodeUnits) {
  // One family is four emoji of two code units and three joiners, 11 units in all. A limit on code
  // units would cut inside the tenth one, whereas here 100 whole families remain.
  const QString family = QStringLiteral("👨‍👩‍👧‍👦");
  EXPECT_EQ(ReapplyDialogModel::limited(family.repeated(101)), family.repeated(100));
  EXPECT_EQ(ReapplyDialogModel::limited(QStringLiteral("短短的")), "短短的");
  EXPECT_EQ(ReapplyDialogModel::limited(QString(100, u'字')), QString(100, u'字'));
}

TEST_F(RequestDialogs, TheGreetingStartsFromTheLastOneAndIsSentTrimmed) {
  peer_->reapplyNote = QStringLiteral("我是小王");
  ReapplyDialogModel model(*account_, *peer_, now(), nullptr);
  EXPECT_EQ(model.note(), "我是小王");
  EXPECT_FALSE(model.valid());
  // Confirming an invalid note leaves the dialog open. Once a fifth character is there, the same
  // call closes it with the trimmed text as its result.
  model.confirm();
  EXPECT_TRUE(model.isOpen()) << "four characters cannot be sent";
  model.setNote(QStringLiteral("  我是小王呀  "));
  model.confirm();
  EXPECT_FALSE(model.isOpen());
  EXPECT_EQ(model.result()->toString(), "我是小王呀");
}

TEST_F(RequestDialogs, ReapplyingToADemoFriendMarksItAndSaysSo) {
  peer_->demo = true;
  peer_->connected = false;
  peer_->nickname = QStringLiteral("小王");
  const Pending<void> asking = Pending<void>::of(dialogs.reapply(account_, peer_));
  // The dialog is already listed when the call returns, with no need to run the event loop first.
  ASSERT_NE(shown<ReapplyDialogModel>(), nullptr);
  shown<ReapplyDialogModel>()->setNote(QStringLiteral(" 还记得我吗 "));
  shown<ReapplyDialogModel>()->confirm();
  ASSERT_TRUE(until([&] { return asking.isDone(); }));
  EXPECT_TRUE(peer_->reapplied);
  // The spaces around the typed text are gone in the stored note, which is what a later dialog
  // starts from.
  EXPECT_EQ(peer_->reapplyNote, "还记得我吗");
  EXPECT_EQ(ui.snackController()->property("text").toString(), "已向 小王 重新发送好友申请");
}

}  // namespace
}  // namespace velaro::app::testing
