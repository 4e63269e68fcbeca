// The settings list: its rows per state, what the rows show and open, and
// the flows behind the identity note, leaving the identity and the cache.
#include <gtest/gtest.h>

#include "model_signals.h"
#include "settings_fixture.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using Settings = SettingsTest;

TEST_F(Settings, RowsFollowTheIdentityAndTheAccount) {
  const QStringList always{"lang", "text-size", "theme", "privacy-settings"};
  const QStringList help{"clear-cache", "tutorial", "support-email", "user-agreement", "privacy-policy"};
  // "notify" sits between "theme" and "privacy-settings", so this list cannot be written as the
  // always rows plus a tail. It has 9 + 5 + 2 = 16 keys, against 4 + 5 = 9 without an identity and
  // 18 with an account.
  const QStringList identityRows = QStringList{"lang", "text-size", "theme", "notify", "privacy-settings", "note",
                                               "mnemonic", "move", "move-divider"} +
                                   help + QStringList{"leave-divider", "leave"};
  struct Case {
    const char* what;
    bool identity;
    bool account;
    QStringList keys;
  };
  const Case cases[] = {
      {"no identity", false, false, always + help},
      {"an identity without an account", true, false, identityRows},
      {"an identity and its account", true, true, QStringList{"account", "account-divider"} + identityRows},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Drops the identity the previous case entered, so that each case starts from the same state.
    state().exitMaster();
    AccountPtr account;
    if (c.identity) account = enterIdentity(c.account);
    const auto list = openList(account);
    EXPECT_EQ(keys(*list), c.keys);
    const SettingsRow* leave = row(*list, "leave");
    // The first case has no leave row, and the key comparison above already covers its absence.
    if (leave) {
      EXPECT_TRUE(leave->destructive);
    }
    EXPECT_EQ(list->versionLine(), QStringLiteral("版本 2.12.21"));
  }
}

TEST_F(Settings, ValuesShowTheAccountThePreferencesAndTheNote) {
  const AccountPtr account = enterIdentity(true);
  // This is the account's own note, which appears as the account row's subtitle. The "note" row
  // reads the identity's note, still unset here, so the two must not be mixed up.
  account->note = QStringLiteral("工作号");
  const auto list = openList(account);
  EXPECT_EQ(row(*list, "account")->title, QStringLiteral("u1"));
  EXPECT_EQ(row(*list, "account")->subtitle, QStringLiteral("工作号"));
  EXPECT_EQ(valueOf(*list, "lang"), QStringLiteral("简体中文")) << "the language in force while none is chosen";
  EXPECT_EQ(valueOf(*list, "text-size"), QStringLiteral("标准"));
  EXPECT_EQ(valueOf(*list, "theme"), QStringLiteral("跟随系统"));
  EXPECT_EQ(valueOf(*list, "note"), QStringLiteral("未设置"));
  EXPECT_EQ(valueOf(*list, "support-email"), sorvaniHelpLinks().supportEmail);
  EXPECT_EQ(valueOf(*list, "clear-cache"), QStringLiteral("0 B"));
  EXPECT_EQ(valueOf(*list, "notify"), QString());

  // Starts listening before the three setters, so that their signals are caught.
  ModelSignals changes(*list);
  display_.setTextSize(TextSize::extraLarge);
  display_.setThemeMode(ThemeMode::dark);
  state().setMasterNote(*identity_, QStringLiteral("家里"));
  EXPECT_EQ(valueOf(*list, "text-size"), QStringLiteral("特大"));
  EXPECT_EQ(valueOf(*list, "theme"), QStringLiteral("深色"));
  EXPECT_EQ(valueOf(*list, "note"), QStringLiteral("家里"));
  // The numbers are row positions with an account open: account 0, its divider 1, lang 2,
  // text-size 3, theme 4, notify 5, privacy-settings 6, note 7. A row added above any of these
  // shifts the expected numbers.
  EXPECT_EQ(changes.take(), (QStringList{"change 3", "change 4", "change 7"})) << "the rows changed in place";

  // Goes through the preferences rather than the list, so the row has to pick up a change it did
  // not start.
  preferences().setLang(Lang::ja);
  EXPECT_EQ(valueOf(*list, "lang"), QStringLiteral("日本語"));

  state().setSubNickname(account, QStringLiteral("Bob Builder"));
  // Until a nickname was set, the title was the account's id, "u1".
  EXPECT_EQ(row(*list, "account")->title, QStringLiteral("Bob Builder")) << "the name the account goes by";
}

// A row is selected when the open pane's key is "settings" followed by the row's own key. "qr" has
// no row, and "text-size" and "note" have rows that open dialogs, so none of the three selects
// anything. The last case shows that the first part counts too: a chat pane whose second part is
// "lang" leaves the language row unselected.
TEST_F(Settings, OnlyRowsWithAPageShowThemselvesSelected) {
  const AccountPtr account = enterIdentity(true);
  const auto list = openList(account);
  struct Case {
    QStringList paneKey;
    QStringList selected;
  };
  const Case cases[] = {
      {{}, {}},
      {{"settings", "account"}, {"account"}},
      {{"settings", "lang"}, {"lang"}},
      {{"settings", "privacy-settings"}, {"privacy-settings"}},
      {{"settings", "mnemonic"}, {"mnemonic"}},
      {{"settings", "qr"}, {}},
      {{"settings", "text-size"}, {}},
      {{"settings", "note"}, {}},
      {{"chat", "lang", ""}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.paneKey.join('/').toStdString());
    home_.open(c.paneKey);
    EXPECT_EQ(selectedKeys(*list), c.selected);
  }
}

TEST_F(Settings, RowsOpenTheirPagesOrActAtOnce) {
  const AccountPtr account = enterIdentity(true);
  const auto list = openList(account);
  const HelpLinks links = sorvaniHelpLinks();
  for (const char* page : {"account", "lang", "theme", "notify", "privacy-settings", "mnemonic", "move"}) {
    SCOPED_TRACE(page);
    // Closing first means the key read afterwards can only come from this activation, not from the
    // page before.
    home_.close();
    list->activate(page);
    EXPECT_EQ(home_.paneKeyParts(), (QStringList{"settings", page}));
  }
  list->openQr();
  EXPECT_EQ(home_.paneKeyParts(), (QStringList{"settings", "qr"}));

  // Clears the QR page, so that the empty pane key below proves that none of the following keys
  // opened anything.
  home_.close();
  list->activate("text-size");
  EXPECT_EQ(textSizeDialogs_, 1);
  for (const char* inert : {"account-divider", "move-divider", "no-such-row"}) list->activate(inert);
  EXPECT_TRUE(home_.paneKey().isEmpty()) << "the dialog rows, dividers and unknown keys open no page";

  list->activate("support-email");
  EXPECT_EQ(clipboard_.contents, links.supportEmail);
  EXPECT_EQ(ui_.snackTexts(), QList<QString>{"已复制邮箱"});

  // One success for each link. An unscripted answer counts as a failure and would lead to further
  // tries, while here each address must be opened exactly once and in order.
  browser_.answers = {true, true, true};
  for (const char* link : {"tutorial", "user-agreement", "privacy-policy"}) list->activate(link);
  EXPECT_EQ(browser_.opened,
            (QList<QUrl>{QUrl(links.tutorial), QUrl(links.userAgreement), QUrl(links.privacyPolicy)}));
}

TEST_F(Settings, ThePageListOpensWithoutAnAccountToo) {
  // Neither an identity nor an account exists here, so the two refusals are silent: the pane
  // simply stays empty. The privacy page has a switch that needs no identity and therefore still
  // opens.
  const auto list = openList();
  list->openQr();
  list->activate("notify");
  EXPECT_TRUE(home_.paneKey().isEmpty()) << "no QR without an account, no notifications without an identity";
  list->activate("privacy-settings");
  EXPECT_EQ(home_.paneKeyParts(), (QStringList{"settings", "privacy-settings"}));
}

// The tries come at 0, 300 and 900 on the test clock, a wait of 300 and then one of 600, and they
// stop at the first success. With answers {false, true} the counts are 1, 2, 2; with an empty
// script each try fails and they are 1, 2, 3. An address that does not parse never reaches the
// browser, so its scripted success stays unused.
TEST_F(Settings, ALinkPageIsTriedThreeTimesAtMost) {
  struct Case {
    const char* what;
    QString address;
    std::deque<bool> answers;
    int triesAtOnce;
    int triesAfter300;
    int triesAfter900;
  };
  const Case cases[] = {
      {"opens at once", "https://sorvani.chat/help", {true}, 1, 1, 1},
      {"opens on the second try", "https://sorvani.chat/help", {false, true}, 1, 2, 2},
      {"never opens", "https://sorvani.chat/help", {}, 1, 2, 3},
      {"an address that does not parse", "not an address", {true}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    browser_.opened.clear();
    browser_.answers = c.answers;
    // Held as a pending task and not awaited, because the test itself has to move the clock that
    // the waits between tries depend on.
    const Pending<void> opening = Pending<void>::of(openInAppUrl(browser_, clock_, c.address));
    EXPECT_EQ(browser_.opened.size(), c.triesAtOnce);
    clock_.advance(300);
    EXPECT_EQ(browser_.opened.size(), c.triesAfter300);
    // Added to the 300 above, this brings the case to 900.
    clock_.advance(600);
    EXPECT_EQ(browser_.opened.size(), c.triesAfter900);
    // Holds after three failures too: the flow ends by itself and does not wait for a success.
    EXPECT_TRUE(opening.isDone());
  }
}

TEST_F(Settings, TheIdentityNoteIsAskedForAndStoredTrimmed) {
  enterIdentity(false);
  identity_->note = QStringLiteral("旧备注");
  const auto list = openList();
  struct Case {
    const char* what;
    std::optional<QString> answer;
    QString note;
  };
  // The cases build on each other: the dialog starts with the old note twice, then with the new
  // one. A cancelled dialog gives no answer and keeps the note, while an emptied one gives an
  // empty string, which is an answer and clears it.
  const Case cases[] = {
      {"cancelled", std::nullopt, "旧备注"},
      {"a new note", QStringLiteral("  新备注 "), "新备注"},
      {"emptied", QString(), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString before = identity_->note;
    ui_.texts.clear();
    ui_.textAnswers = {c.answer};
    await(list->editNote());
    // Stops the test before texts[0] is read from an empty list.
    ASSERT_EQ(ui_.texts.size(), 1);
    EXPECT_EQ(ui_.texts[0].title, QStringLiteral("身份备注"));
    EXPECT_EQ(ui_.texts[0].hint, QStringLiteral("只在本机显示"));
    EXPECT_EQ(ui_.texts[0].initial, before);
    EXPECT_EQ(identity_->note, c.note);
  }
  // After the last case the note is empty, and the row shows that the same way as a note never
  // set.
  EXPECT_EQ(valueOf(*list, "note"), QStringLiteral("未设置"));
}

TEST_F(Settings, LeavingTheIdentityAsksAndNeedsTheNetwork) {
  struct Case {
    const char* what;
    std::optional<bool> answer;
    bool online;
    bool left;
    QList<QString> snacks;
  };
  const Case cases[] = {
      {"dismissed", std::nullopt, true, false, {}},
      {"cancelled", false, true, false, {}},
      {"offline", true, false, false, {"请先连接网络"}},
      {"confirmed", true, true, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    state().exitMaster();
    enterIdentity(true);
    const auto list = openList(state().current());
    // Set after the identity and the list are in place, so only the leaving itself runs offline.
    online_ = c.online;
    ui_.confirms.clear();
    ui_.snacks.clear();
    // The count of shown progress is reset for each case but the depth is not, so a progress left
    // open in one case would still show in the next.
    ui_.progressShown = 0;
    ui_.confirmAnswers = {c.answer};
    await(list->leaveIdentity());
    ASSERT_EQ(ui_.confirms.size(), 1);
    EXPECT_EQ(ui_.confirms[0].title, QStringLiteral("退出身份？"));
    EXPECT_EQ(ui_.confirms[0].content,
              QStringLiteral("退出后回到首屏。本机数据保留，再导入这组助记词即可回到这个身份。"));
    EXPECT_EQ(ui_.confirms[0].confirmLabel, QStringLiteral("退出"));
    // The row that starts this flow is marked destructive, but the question is not: local data is
    // kept and the mnemonic brings the identity back.
    EXPECT_FALSE(ui_.confirms[0].destructive);
    EXPECT_EQ(state().master() == nullptr, c.left);
    EXPECT_EQ(ui_.snackTexts(), c.snacks);
    // Dismissed and cancelled both compare unequal to true, so they expect no progress. The
    // offline case expects one, since the network is only found missing after the user has
    // confirmed.
    EXPECT_EQ(ui_.progressShown, c.answer == true ? 1 : 0);
    EXPECT_EQ(ui_.progressDepth, 0);
  }
}

TEST_F(Settings, TheCacheRowMeasuresAsksClearsAndMeasuresAgain) {
  enterIdentity(false);
  // The sizes add up to 1,573,864 bytes, just over 1.5 × 1,048,576 = 1,572,864. The row therefore
  // reads 1.5 MB only when counting in units of 1024; in units of 1000 it would round to 1.6. The
  // files are written before the list opens because its first size is checked straight away.
  cacheFile("a.bin", 1000);
  cacheFile("b.bin", 572'864);
  cacheFile("c.bin", 1'000'000);
  const auto list = openList();
  EXPECT_EQ(list->cacheBytes(), 1'573'864);
  EXPECT_EQ(valueOf(*list, "clear-cache"), QStringLiteral("1.5 MB"));

  ui_.confirmAnswers = {false};
  await(list->clearCache());
  ASSERT_EQ(ui_.confirms.size(), 1);
  EXPECT_EQ(ui_.confirms[0].title, QStringLiteral("清理缓存？"));
  EXPECT_EQ(ui_.confirms[0].content, QStringLiteral("清理后，聊天里的图片、视频和文件将无法恢复。"));
  EXPECT_EQ(ui_.confirms[0].confirmLabel, QStringLiteral("清理"));
  EXPECT_EQ(list->cacheBytes(), 1'573'864) << "cancelled: nothing deleted";
  EXPECT_EQ(ui_.progressShown, 0);

  ui_.confirmAnswers = {true};
  await(list->clearCache());
  // The message names the size that was removed, so it has to be taken before the row is measured
  // again as 0.
  EXPECT_EQ(ui_.snackTexts(), QList<QString>{"已清理 1.5 MB"});
  EXPECT_EQ(ui_.progressShown, 1);
  EXPECT_EQ(list->cacheBytes(), 0) << "measured again";
  EXPECT_EQ(valueOf(*list, "clear-cache"), QStringLiteral("0 B"));

  ui_.snacks.clear();
  // No answer is scripted, and the recorded questions are not cleared. The total staying at 2, one
  // cancelled and one confirmed, shows that this third call asked nothing.
  await(list->clearCache());
  EXPECT_EQ(ui_.snackTexts(), QList<QString>{"没有可以清理的缓存"});
  EXPECT_EQ(ui_.confirms.size(), 2) << "no question for an empty cache";
}

}  // namespace
}  // namespace velaro::app::testing
