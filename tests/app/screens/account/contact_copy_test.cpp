// The contact copy's pages over a real application state: the code with its
// countdown, fading once expired or scanned, and the receiving side's
// progress through waiting, sending and the result.
#include <gtest/gtest.h>

#include "account_page_test.h"
#include "invites/contact_copy_code.h"
#include "screens/account/contact_copy_code_model.h"
#include "screens/account/contact_copy_progress_model.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// Each page is built over the same state, clock and account as the test itself, so a change a test
// makes directly on account_ or clock_ shows at the page's next read, with no signal in between.
class ContactCopy : public AccountPageTest {
 protected:
  std::unique_ptr<ContactCopyCodeModel> codePage() {
    auto page = std::make_unique<ContactCopyCodeModel>(state(), clock_, account_);
    // Moves no virtual time, so the full ten minutes are still left when a test gets the page.
    clock_.advance(0);
    return page;
  }
};

TEST_F(ContactCopy, TheCountdownRoundsDownAndTheCodeFadesOnlyAfterItsLastSecond) {
  auto page = codePage();
  ASSERT_TRUE(page->code().startsWith(invites::contactCopyPrefix));
  EXPECT_EQ(page->countdown(), "有效期还剩 10:00");
  // Leaves 599,999 ms, which is 599 whole seconds, hence 9:59 after a single millisecond.
  clock_.advance(1);
  EXPECT_EQ(page->countdown(), "有效期还剩 9:59") << "drawn a moment later: whole seconds, rounded down";
  // 1,500 ms have passed in all: 598,500 ms are left and the half second is dropped, giving 9:58.
  clock_.advance(1499);
  EXPECT_EQ(page->countdown(), "有效期还剩 9:58");
  // Together with the 1,500 ms above this reaches kValidityMs exactly. The code still counts as
  // valid at that instant, so one more millisecond is needed before it expires.
  clock_.advance(ContactCopyCodeModel::kValidityMs - 1500);
  EXPECT_EQ(page->countdown(), "有效期还剩 0:00");
  EXPECT_FALSE(page->expired());
  EXPECT_FALSE(page->used()) << "its last instant is no scan";
  clock_.advance(1);
  EXPECT_TRUE(page->expired());
  EXPECT_FALSE(page->used());

  const QString old = page->code();
  // Renewing works on the same page: it replaces the code and starts the countdown over from the
  // current time.
  page->regenerate();
  EXPECT_NE(page->code(), old);
  EXPECT_FALSE(page->expired());
  EXPECT_EQ(page->countdown(), "有效期还剩 10:00");
}

// A scan is recognised by the code's token missing from the account's copyInvites, not by a
// message to the page. No time passes here, so expiry cannot be what makes the code read as used.
TEST_F(ContactCopy, ACodeWhoseTokenWasTakenReadsUsedAndAnOlderOneStaysValid) {
  auto page = codePage();
  const QString first = page->code();
  page->regenerate();
  EXPECT_FALSE(page->used());
  EXPECT_TRUE(state().contactCopyPending(*account_, first)) << "an older code still works in its own time";
  // The token inside the code is the key of its entry in copyInvites, so the code has to be parsed
  // before that entry can be removed.
  const std::optional<invites::InviteLink> link = invites::parseContactCopyCode(page->code());
  ASSERT_TRUE(link);
  account_->copyInvites.remove(link->t);
  EXPECT_TRUE(page->used());
}

TEST_F(ContactCopy, OnlyConnectedUnblockedRealFriendsAreCounted) {
  auto page = codePage();
  // With peer_ away the count is 0, which shows that the account starts with no other contact that
  // could be copied.
  peer_->connected = false;
  EXPECT_EQ(page->contactsLine(), "将复制 0 个联系人");
  peer_->connected = true;
  addFriend(*account_, QStringLiteral("S-demo"))->demo = true;
  addFriend(*account_, QStringLiteral("S-blocked"));
  account_->blocked.insertOrAssign(QStringLiteral("S-blocked"), QStringLiteral("x"));
  // The account's own sid in its friend list must not be counted either.
  addFriend(*account_, account_->sid());
  addFriend(*account_, QStringLiteral("S-away"))->connected = false;
  // Of peer_ and the four entries added above, demo, blocked, own and not connected, only peer_
  // remains.
  EXPECT_EQ(copyableContacts(*account_), 1);
  EXPECT_EQ(page->contactsLine(), "将复制 1 个联系人");
}

// One model serves all cases while copyIn is replaced under it, so it has to derive its phase and
// texts from the current job at each call.
TEST_F(ContactCopy, TheProgressFollowsTheJob) {
  struct Case {
    const char* what;
    std::optional<models::ContactCopyJob> job;
    ContactCopyProgressModel::Phase phase;
    double progress;
    QString countLine, skippedLine, failedLine;
  };
  // next is how many contacts have been dealt with, whatever the outcome, and sent is what remains
  // of it: next 5 with 1 skipped and 2 failed gives 2 sent.
  const auto job = [](std::int64_t parts, qsizetype got, int contacts, std::int64_t next, bool done,
                      std::int64_t skipped = 0, std::int64_t failed = 0) {
    models::ContactCopyJob copy;
    copy.name = QStringLiteral("ann");
    copy.parts = parts;
    for (qsizetype part = 0; part < got; ++part) copy.got.insert(part);
    for (int i = 0; i < contacts; ++i) copy.c.append({.s = QStringLiteral("S-%1").arg(i), .u = {}, .n = {}});
    copy.next = next;
    copy.sent = next - skipped - failed;
    copy.skipped = skipped;
    copy.failed = failed;
    copy.done = done;
    return copy;
  };
  using P = ContactCopyProgressModel;
  // Waiting lasts until all parts are there, and a job that knows of no parts yet waits too.
  // Progress is next over the number of contacts, 1 of 4 being 0.25, and -1 where there is nothing
  // to divide by.
  const Case cases[] = {
      {"no copy", std::nullopt, P::None, -1, {}, {}, {}},
      {"no part yet", job(0, 0, 0, 0, false), P::Waiting, -1, "0 / 0", {}, {}},
      {"one part of two", job(2, 1, 3, 0, false), P::Waiting, 0, "0 / 3", {}, {}},
      {"sending", job(2, 2, 4, 1, false), P::Sending, 0.25, "1 / 4", {}, {}},
      {"an empty list", job(1, 1, 0, 0, false), P::Sending, -1, "0 / 0", {}, {}},
      {"done, all sent", job(1, 1, 2, 2, true), P::Done, 1, "2 / 2", {}, {}},
      {"done with some skipped and failed", job(1, 1, 5, 5, true, 1, 2), P::Done, 1, "5 / 5",
       "1 个已经是好友或已申请过，跳过了", "2 个没发出去（对方版本太旧或不在同一个中继）"},
  };
  ContactCopyProgressModel progress(state(), account_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    account_->copyIn = c.job;
    EXPECT_EQ(progress.phase(), c.phase);
    EXPECT_DOUBLE_EQ(progress.progress(), c.progress);
    EXPECT_EQ(progress.countLine(), c.job ? c.countLine : QString());
    EXPECT_EQ(progress.skippedLine(), c.skippedLine);
    EXPECT_EQ(progress.failedLine(), c.failedLine);
  }
  account_->copyIn = job(1, 1, 5, 5, true, 1, 2);
  // Skipped and failed contacts are left out here, although the count line for the same job reads
  // 5 / 5.
  EXPECT_EQ(progress.sentLine(), "已向 2 个联系人发出好友申请");
  EXPECT_EQ(progress.waitingLine(), "正在等待「ann」的手机…");
}

}  // namespace
}  // namespace velaro::app::testing
