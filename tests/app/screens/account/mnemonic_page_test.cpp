// The recovery-word page: the words read once from the secret store and
// shown only after the full press-and-hold, an identity without kept words,
// and deleting the identity after two questions.
#include <gtest/gtest.h>

#include "account_page_test.h"
#include "app/support/scripted_files.h"
#include "screens/account/mnemonic_page_model.h"
#include "secret_store/secret_entries.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// The words are numbered and so all different, which makes a lost, repeated or reordered word fail
// the comparison with the grid or the clipboard.
QStringList phrase() {
  QStringList words;
  for (int i = 0; i < 24; ++i) words << QStringLiteral("word%1").arg(i);
  return words;
}

class MnemonicPage : public AccountPageTest {
 protected:
  // The page takes its title from the identity's note.
  MnemonicPage() { identity_->note = QStringLiteral("主身份"); }

  // Has to run before openPage(), because a page that is already open does not pick up words
  // stored later. The words are joined by single spaces, the same form that copying puts on the
  // clipboard.
  void keepWords() {
    await(secrets_.write(mnemonicEntry(identity_->id), SecretBytes::copyOf(phrase().join(u' ').toUtf8())));
  }
  // Waits for the page's read of the store, so caption and words are settled when a test gets the
  // page.
  std::unique_ptr<MnemonicPageModel> openPage() {
    auto page = std::make_unique<MnemonicPageModel>(services(), clipboard_, saveDialog_, identity_);
    await(page->reading());
    return page;
  }

  ScriptedSaveDialog saveDialog_;
};

TEST_F(MnemonicPage, WhatThePageShowsPerStoreAndHold) {
  struct Case {
    const char* what;
    bool kept;
    bool storeFails;
    QString caption;
    bool hasWords;
  };
  const QString imported = QStringLiteral("这个身份是导入的，本机没有保存助记词");
  const Case cases[] = {
      {"kept words", true, false, QStringLiteral("这个身份的 24 个助记词"), true},
      {"an imported identity", false, false, imported, false},
      {"a store that does not read", true, true, imported, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Drops a failure left over from an earlier case, so that the write in keepWords() succeeds.
    secrets_.failNext(0);
    if (c.kept) keepWords();
    // Set only after the words are written, so the single failure hits the page's read. The words
    // are in the store, yet the page shows the same as for an imported identity.
    if (c.storeFails) secrets_.failNext(1);
    const auto page = openPage();
    EXPECT_TRUE(page->loaded());
    EXPECT_EQ(page->title(), QStringLiteral("主身份"));
    EXPECT_EQ(page->caption(), c.caption);
    EXPECT_EQ(page->hasWords(), c.hasWords);
    EXPECT_FALSE(page->revealed());
    EXPECT_EQ(page->actions(), nullptr) << "nothing to copy or save before the hold";
    EXPECT_EQ(page->gridWords(), c.hasWords ? QStringList() : QStringList(24, QString()))
        << "hidden words are not in the grid; none kept shows 24 empty cells";
    // Leaves the store empty for the next case; otherwise the imported identity would find the
    // words of the case before it.
    await(secrets_.remove(mnemonicEntry(identity_->id)));
  }
  identity_->note.clear();
  EXPECT_EQ(openPage()->title(), QStringLiteral("未设置备注"));
}

TEST_F(MnemonicPage, OnlyAFullHoldRevealsAndAShortOneRunsBackAndStartsOverOnTheNextPress) {
  keepWords();
  const auto page = openPage();
  HoldToReveal& hold = page->holdToReveal();

  hold.press();
  clock_.advance(2000);
  // The full hold takes 3,000 ms, so 2,000 ms fill two thirds of the ring.
  EXPECT_NEAR(hold.progress(), 2.0 / 3, 1e-9);
  hold.release();
  EXPECT_FALSE(hold.holding());
  clock_.advance(1000);
  EXPECT_NEAR(hold.progress(), 1.0 / 3, 1e-9) << "it runs back at the rate it filled";
  // Far longer than the 1,000 ms the remaining third needs, to show that the ring stops at 0.
  clock_.advance(5000);
  EXPECT_EQ(hold.progress(), 0);
  EXPECT_FALSE(page->revealed()) << "two seconds reveal nothing";

  hold.press();
  clock_.advance(1000);
  hold.release();
  hold.press();
  EXPECT_EQ(hold.progress(), 0) << "a press starts from empty, not from where the ring fell to";
  // Had the earlier second still counted, 1,000 + 2,999 ms would already have passed the full
  // 3,000 ms.
  clock_.advance(2999);
  EXPECT_FALSE(page->revealed());
  clock_.advance(1);
  EXPECT_TRUE(page->revealed()) << "the words show at the full hold, before the pointer is let go";
  EXPECT_EQ(page->gridWords(), phrase());
  // The actions are null until the words are revealed, so they can only be fetched here, after the
  // hold.
  auto* actions = qobject_cast<MnemonicActions*>(page->actions());
  ASSERT_NE(actions, nullptr);
  actions->copy();
  EXPECT_EQ(clipboard_.contents, phrase().join(u' '));
  hold.release();
  EXPECT_TRUE(page->revealed()) << "revealed for the life of the page";
  EXPECT_FALSE(openPage()->revealed()) << "a new visit hides the words again";
}

TEST_F(MnemonicPage, DeletingTheIdentityAsksTwiceNamesEveryAccountAndNeedsTheNetwork) {
  // A closed account loses its data as well, so the question has to name it beside the open one.
  const AccountPtr closed = addAccount(*identity_, "u2");
  closed->closed = true;
  struct Case {
    const char* what;
    // One answer is used up per question. False is a cancel and an empty value a dismissal, and
    // either one ends the deletion.
    std::deque<std::optional<bool>> answers;
    bool online;
    int questions;
    bool deleted;
    QStringList snacks;
  };
  // The order matters: the last case really deletes the identity that the cases before it need.
  // The case without a network still expects two questions, as the connection is checked only
  // after both are confirmed.
  const Case cases[] = {
      {"the first question cancelled", {false}, true, 1, false, {}},
      {"the second question dismissed", {true, std::nullopt}, true, 2, false, {}},
      {"no network", {true, true}, false, 2, false, {QStringLiteral("请先连接网络")}},
      {"both confirmed", {true, true}, true, 2, true, {}},
  };
  // Makes the identity the current one with its page open, so that the deletion has a current
  // identity and a pane to clear.
  state().enterMaster(identity_);
  home_.open({QStringLiteral("settings"), QStringLiteral("mnemonic")});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    online_ = c.online;
    // Forgets the questions and snacks of the case before, which would otherwise be counted again.
    ui_ = {};
    ui_.confirmAnswers = c.answers;
    const auto page = openPage();
    await(page->deleteTask());
    ASSERT_EQ(ui_.confirms.size(), c.questions);
    const ConfirmRequest& first = ui_.confirms.front();
    EXPECT_EQ(first.title, QStringLiteral("清空身份数据？"));
    EXPECT_EQ(first.content, QStringLiteral("这个身份下的所有账号、好友和聊天记录都会从本机删除，无法恢复。\n\n受影响的账号：\n") +
                                 account_->username() + QLatin1Char('\n') + closed->username());
    EXPECT_EQ(first.confirmLabel, QStringLiteral("清空"));
    EXPECT_TRUE(first.destructive);
    if (c.questions == 2) {
      const ConfirmRequest& second = ui_.confirms.back();
      EXPECT_EQ(second.title, QStringLiteral("确定清空身份数据？"));
      EXPECT_EQ(second.content,
                QStringLiteral("删除后，即使再导入这组助记词，以前的好友和聊天记录也找不回来。\n\n此操作不可恢复"));
      EXPECT_EQ(second.confirmLabel, QStringLiteral("永久清空"));
    }
    EXPECT_EQ(state().masters().contains(identity_), !c.deleted);
    EXPECT_EQ(ui_.snackTexts(), c.snacks);
    EXPECT_EQ(home_.paneKey().isEmpty(), c.deleted);
  }
  EXPECT_EQ(state().master(), nullptr) << "deleting the current identity leaves none current";
}

TEST_F(MnemonicPage, AnIdentityWithoutAccountsIsAskedAboutWithoutTheAccountList) {
  const MasterPtr bare = addIdentity("m2");
  ui_.confirmAnswers = {false};
  // Built by hand because openPage() is tied to identity_, which has an account.
  auto page = std::make_unique<MnemonicPageModel>(services(), clipboard_, saveDialog_, bare);
  await(page->reading());
  await(page->deleteTask());
  EXPECT_EQ(ui_.confirms.front().content, QStringLiteral("这个身份下的所有账号、好友和聊天记录都会从本机删除，无法恢复。"));
}

}  // namespace
}  // namespace velaro::app::testing
