/*
 * Checks the composer's dialogs through their models, with no window on screen. A call on the
 * sheets opens a dialog in the host's dialog list and returns a task; the case then finds the
 * model with top(), acts on it as a user would, and awaits the task for the answer. That order
 * matters, because the answer comes only once the dialog has closed. The link address dialog is
 * also built on its own against a memory clipboard, so that what it keeps, refuses and sends can
 * be read directly. Derived fixtures add an account with used links or with friends to the shared
 * host and sheets.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "app/support/scripted_files.h"
#include "app/support/site_pages.h"
#include "models/accounts.h"
#include "runtime/virtual_clock.h"
#include "screens/composer/burn_dialog_model.h"
#include "screens/composer/link_dialog_model.h"
#include "screens/composer/link_history_dialog_model.h"
#include "screens/composer/link_url_pick_model.h"
#include "screens/composer/pin_entry_dialog_model.h"
#include "screens/composer/pin_setup_dialog_model.h"
#include "screens/composer/window_chat_sheets.h"
#include "screens/pickers/picker_model.h"
#include "support/qt_await.h"
#include "support/spin_until.h"

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

using testing::MemoryClipboard;
using velaro::testing::await;

class ComposerDialogs : public ::testing::Test {
 protected:
  // The newest dialog is the last row, so this reaches whatever opened most recently. It gives
  // null both when no dialog is open and when the last one is of another type, which is why the
  // cases assert on the pointer before using it: one check covers "something opened" and "it is
  // the right dialog".
  template <class Model>
  Model* top() {
    const int rows = ui.dialogList()->rowCount();
    return rows == 0 ? nullptr : qobject_cast<Model*>(ui.dialogList()->at(rows - 1));
  }
  // Declaration order counts here: the host is built on the clock and the sheets on the host, so
  // each must exist before the next and is destroyed after it.
  VirtualClock clock;
  WindowUiHost ui{clock};
  // The own card is this fixed one whatever account is asked about, so a case can recognise it in
  // a result by the sid "s-me".
  WindowChatSheets sheets{ui, [](const AccountPtr&) { return CardInfo{.sid = "s-me", .username = "me"}; }};
};

// Turning the timer off and giving no answer must stay distinct: off is an optional holding 0,
// while cancel and dismiss give an empty optional. A current time that is not among the choices,
// such as 7, is kept as the selection and returned by done() as 7, not moved to the nearby 5 or
// 10.
TEST_F(ComposerDialogs, TheBurnDialogGivesTheSelectionAndDismissingGivesNone) {
  const struct {
    const char* what;
    std::int64_t current;
    std::function<void(BurnDialogModel&)> act;
    std::optional<std::int64_t> result;
  } cases[] = {
      {"unchanged", 60, [](BurnDialogModel& m) { m.done(); }, 60},
      {"off is a result", 60, [](BurnDialogModel& m) {
         m.select(0);
         m.done();
       }, 0},
      {"a time not offered", 7, [](BurnDialogModel& m) { m.done(); }, 7},
      {"cancelled", 5, [](BurnDialogModel& m) {
         m.select(300);
         m.cancel();
       }, std::nullopt},
      {"dismissed", 5, [](BurnDialogModel& m) { m.dismiss(); }, std::nullopt},
  };
  // The dialog is already in the list when the call returns, so top() needs no event processing
  // first. Awaiting the answer at the end of a round finishes that dialog before the next round
  // opens another.
  for (const auto& c : cases) {
    auto asking = sheets.chooseBurnTime(c.current);
    BurnDialogModel* dialog = top<BurnDialogModel>();
    ASSERT_NE(dialog, nullptr) << c.what;
    EXPECT_EQ(dialog->selected(), c.current) << c.what;
    c.act(*dialog);
    EXPECT_EQ(await(std::move(asking)), c.result) << c.what;
  }
  // The choices are compared as a whole list, so their order and the off entry at the front are
  // fixed along with the wording. The dialog is then dismissed and its task awaited, so that
  // nothing is left pending when the case ends.
  auto asking = sheets.chooseBurnTime(0);
  QStringList labels;
  for (const QVariant& choice : top<BurnDialogModel>()->choices()) labels.append(choice.toMap()["label"].toString());
  EXPECT_EQ(labels, (QStringList{"关闭", "5 秒", "10 秒", "30 秒", "1 分钟", "5 分钟"}));
  top<BurnDialogModel>()->dismiss();
  await(std::move(asking));
}

// The invalid pins cover different mistakes: "abc" is one short, "12é4" and the full-width digits
// would pass a Unicode letter-or-digit test, and "1234\n" would pass a pattern whose end anchor
// accepts a final newline. Too long a pin is handled earlier, by setPin cutting it to eight.
TEST_F(ComposerDialogs, APinIsFourToEightAsciiLettersOrDigits) {
  const std::pair<const char*, bool> cases[] = {
      {"abc", false},      {"abcd", true},    {"aB3dE6g8", true}, {"12 4", false}, {"12-4", false},
      {"1234\n", false},   {"12é4", false},   {"１２３４", false}, {"", false},
  };
  for (const auto& [pin, valid] : cases) EXPECT_EQ(PinSetupDialogModel::isValidPin(pin), valid) << pin;

  PinSetupDialogModel dialog({}, {}, false, nullptr);
  dialog.setPin("123456789");
  EXPECT_EQ(dialog.pin(), "12345678");  // a ninth character is not taken
  EXPECT_EQ(dialog.counterText(), "8/8");
  // In numbers: 49 letters and two emoji are 51 code points but 53 UTF-16 units, since an emoji
  // takes two. The limit of 50 code points keeps the first emoji whole, giving 51 units; cutting
  // at 50 units would leave half of its surrogate pair.
  dialog.setHint(QString(49, 'x') + "😀😀");  // cut by code points, not inside the emoji
  EXPECT_EQ(dialog.hint(), QString(49, 'x') + "😀");
}

// The answer has three forms: a filled seal from submit(), an engaged but empty seal from
// removePin(), and an empty optional from dismiss(). A caller must check for the empty optional
// first, or a dismissed dialog would look like a removal.
TEST_F(ComposerDialogs, ThePinSetupGivesTheSealTheRemovalOrNone) {
  auto setting = sheets.setUpPin({}, false);
  PinSetupDialogModel* dialog = top<PinSetupDialogModel>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(dialog->editing());
  dialog->setPin("abc");
  dialog->submit();  // not ready: stays open
  ASSERT_TRUE(dialog->isOpen());
  dialog->removePin();  // not offered without a seal
  ASSERT_TRUE(dialog->isOpen());
  dialog->setPin("abcd");
  // The hint is trimmed on submit, so the seal compared below holds "a hint" without the outer
  // spaces.
  dialog->setHint("  a hint  ");
  dialog->submit();
  EXPECT_EQ(await(std::move(setting)), (PinSeal{"abcd", "a hint"}));

  // The flag true opens the dialog for editing, filled with the existing seal, and this is what
  // lets removePin() take effect here when it was ignored above. The pointer is looked up again
  // because this call opens a new dialog.
  auto editing = sheets.setUpPin({"abcd", "a hint"}, true);
  dialog = top<PinSetupDialogModel>();
  EXPECT_EQ(dialog->pin(), "abcd");
  EXPECT_EQ(dialog->hint(), "a hint");
  dialog->removePin();
  EXPECT_EQ(await(std::move(editing)), PinSeal{});

  auto dismissed = sheets.setUpPin({"abcd", ""}, true);
  top<PinSetupDialogModel>()->dismiss();
  EXPECT_EQ(await(std::move(dismissed)), std::nullopt);
}

// With a hint, the line shows it; without one, the wording depends on whether the message is one's
// own. The tries line is empty at 5 and appears at 4 and 1.
TEST_F(ComposerDialogs, ThePinEntryShowsHintAndTriesAndGivesAnyFourCharacters) {
  const struct {
    QString hint;
    int tries;
    bool mine;
    QString hintLine;
    QString triesText;
  } cases[] = {
      {"pet", 5, false, "提示：pet", ""},
      {"", 4, true, "没有设置提示", "还可以试 4 次"},
      {"", 1, false, "对方没有设置提示", "还可以试 1 次"},
  };
  for (const auto& c : cases) {
    PinEntryDialogModel dialog(c.hint, c.tries, c.mine, nullptr);
    EXPECT_EQ(dialog.hintLine(), c.hintLine);
    EXPECT_EQ(dialog.triesText(), c.triesText);
  }

  // Entry is looser than setup: spaces count and are kept. "a b" has three characters and is
  // refused, while "a b " has four and comes back with its trailing space, so trimming the input
  // here would change the answer.
  auto entering = sheets.enterPin("pet", 5, false);
  PinEntryDialogModel* dialog = top<PinEntryDialogModel>();
  dialog->setPin("a b");
  dialog->confirm();  // three characters: stays open
  ASSERT_TRUE(dialog->isOpen());
  dialog->setPin("a b ");
  dialog->confirm();
  EXPECT_EQ(await(std::move(entering)), "a b ");

  auto dismissed = sheets.enterPin("", 5, true);
  top<PinEntryDialogModel>()->cancel();
  EXPECT_EQ(await(std::move(dismissed)), std::nullopt);
}

// Holds the address dialog directly instead of having the sheets open it, so it never appears in
// the host's dialog list. The login dialog it opens does, which is why top() finds the login
// dialog in these cases and a row count of 0 means that none was opened.
class LinkDialog : public ComposerDialogs {
 protected:
  // An empty optional for the root tokens means that no login is offered, while an engaged but
  // empty set still offers one; the default is the latter. A further call destroys the previous
  // dialog, so references returned earlier must not be used after it.
  LinkDialogModel& open(std::optional<models::LinkPreset> edited = std::nullopt,
                        std::optional<LinkAuthDialogModel::RootTokens> rootTokens = LinkAuthDialogModel::RootTokens(),
                        QList<models::LinkPreset> used = {}) {
    dialog = std::make_unique<LinkDialogModel>(ui, &clipboard, std::move(edited), std::move(rootTokens),
                                               std::move(used), nullptr);
    return *dialog;
  }
  // Call it only after an action meant to close the dialog. It uses EXPECT because the ASSERT
  // macros return without a value and cannot stand in a function that returns one. A missing
  // result is read as an empty QVariant, so the optional is not dereferenced while empty.
  chat::LinkCompose sent() {
    EXPECT_FALSE(dialog->isOpen());
    return LinkDialogModel::composeOf(dialog->result().value_or(QVariant()));
  }
  // Declared before the dialog, which keeps a pointer to it, so the dialog is destroyed first.
  MemoryClipboard clipboard;
  std::unique_ptr<LinkDialogModel> dialog;
};

TEST_F(LinkDialog, TheAddressFieldJudgesWhatWasTyped) {
  const struct {
    QString typed;
    QString kept;
    QString error;
    QString site;
  } cases[] = {
      {"https://", "https://", "", ""},
      {"", "", "", ""},
      {"example.org/a", "example.org/a", "", "example.org"},
      {"https://https://www.Example.org", "https://www.Example.org", "", "example.org"},
      {"https://http://example.org", "http://example.org", "", "example.org"},
      {"https://intranet", "https://intranet", "网址格式不对", ""},
      {"ftp://example.org", "ftp://example.org", "网址格式不对", ""},
      {"https://exa mple.org", "https://exa mple.org", "网址格式不对", ""},
      {"localhost:8080", "localhost:8080", "", "localhost"},
  };
  for (const auto& c : cases) {
    LinkDialogModel& model = open();
    model.setUrl(c.typed);
    EXPECT_EQ(model.url(), c.kept) << c.typed.toStdString();
    EXPECT_EQ(model.urlError(), c.error) << c.typed.toStdString();
    EXPECT_EQ(model.canSend(), c.error.isEmpty() && !c.site.isEmpty()) << c.typed.toStdString();
    EXPECT_EQ(model.siteName(), c.site) << c.typed.toStdString();
  }
}

// Normalising waits until sending: the spaces are trimmed and the missing scheme added in the
// result. A refused send() leaves the dialog open, so the same one can be corrected and sent.
TEST_F(LinkDialog, SendingGivesTheNormalisedAddressAndAnInvalidOneStaysOpen) {
  LinkDialogModel& model = open();
  model.setUrl("intranet");
  model.send();
  EXPECT_TRUE(model.isOpen());
  model.setUrl(" example.org/x ");
  model.send();
  const chat::LinkCompose link = sent();
  EXPECT_EQ(link.url, "https://example.org/x");
  EXPECT_FALSE(link.auth);
  EXPECT_FALSE(link.replaces);
}

// Lifetimes are chosen by index, not by duration: 86400 seconds, one day, shows as index 1, and
// index 4 gives 31536000 seconds, 365 days. The result names the whole original entry as replaced,
// with its old lifetime, so that the caller can find it.
TEST_F(LinkDialog, AnEditedEntryStartsFromItsLoginAndIsNamedAsReplaced) {
  const models::LinkPreset preset{"https://a.example.org", "root-1", std::chrono::seconds(86400), "https://cb.example.org",
                                  "x"};
  LinkDialogModel& model = open(preset);
  EXPECT_EQ(model.url(), preset.url);
  EXPECT_TRUE(model.hasAuth());
  auto editing = model.editLogin();
  LinkAuthDialogModel* login = top<LinkAuthDialogModel>();
  ASSERT_NE(login, nullptr);
  EXPECT_EQ(login->lifetime(), 1);
  login->chooseLifetime(4);
  login->chooseLifetime(9);  // not a lifetime: ignored
  login->done();  // with a valid address the link goes at once
  await(std::move(editing));
  const chat::LinkCompose link = sent();
  ASSERT_TRUE(link.auth);
  EXPECT_EQ(link.auth->root, "root-1");
  EXPECT_EQ(link.auth->life, std::chrono::seconds(31536000));
  EXPECT_EQ(link.replaces, preset);
}

TEST_F(LinkDialog, WithoutRootTokensNoLoginIsOffered) {
  LinkDialogModel& model = open(std::nullopt, std::nullopt);
  EXPECT_FALSE(model.offersLogin());
  clipboard.contents = R"({"url": "https://p.example.org", "rootToken": "r", "lifetime": "7d", "callback": "https://cb.example.org"})";
  model.pasteAll();
  EXPECT_EQ(model.url(), "https://");
  EXPECT_FALSE(model.hasAuth());
  await(model.editLogin());  // opens nothing
  EXPECT_EQ(ui.dialogList()->rowCount(), 0);
  EXPECT_TRUE(open().offersLogin());
}

// The login dialog can end in a send, in an attached or removed login, or in no change. done()
// sends only if the address is valid, hence "intranet" in the rows that must stay open. Sharing
// ignores the typed address and takes both address and login from the used entry.
TEST_F(LinkDialog, TheLoginDialogsOutcomes) {
  const models::LinkPreset used{"https://used.example.org", "old-root", std::chrono::seconds(3600), "", "e"};
  const models::LinkAuthDraft attached{.root = "root", .life = std::chrono::seconds(86400), .cb = "", .ext = ""};
  const models::LinkAuthDraft typed{.root = "typed", .life = std::chrono::seconds(86400), .cb = "", .ext = ""};
  const struct {
    const char* what;
    QString address;
    std::function<void(LinkAuthDialogModel&)> act;
    bool sent;  // the address dialog closed
    QString url;
    std::optional<models::LinkAuthDraft> auth;
  } cases[] = {
      {"done with a valid address sends", "example.org", [](LinkAuthDialogModel& m) {
         m.setToken(" typed ");
         m.done();
       }, true, "https://example.org", typed},
      {"done with an invalid address only attaches", "intranet", [](LinkAuthDialogModel& m) {
         m.setToken("typed");
         m.done();
       }, false, "intranet", typed},
      {"an empty token removes the login", "intranet", [](LinkAuthDialogModel& m) {
         m.setToken("");
         m.done();
       }, false, "intranet", std::nullopt},
      {"cancelled changes nothing", "example.org", [](LinkAuthDialogModel& m) {
         m.setToken("typed");
         m.cancel();
       }, false, "example.org", attached},
      {"a shared configuration goes as it is", "typed.example.org", [](LinkAuthDialogModel& m) { m.share(0); },
       true, used.url, used.draft()},
  };
  for (const auto& c : cases) {
    const models::LinkPreset start{"https://start.example.org", "root", std::chrono::seconds(86400), "", ""};
    LinkDialogModel& model = open(start, LinkAuthDialogModel::RootTokens(), {used});
    model.setUrl(c.address);
    auto editing = model.editLogin();
    LinkAuthDialogModel* login = top<LinkAuthDialogModel>();
    ASSERT_NE(login, nullptr) << c.what;
    EXPECT_EQ(login->token(), "root") << c.what;
    c.act(*login);
    await(std::move(editing));
    EXPECT_EQ(!model.isOpen(), c.sent) << c.what;
    if (c.sent) {
      const chat::LinkCompose link = sent();
      EXPECT_EQ(link.url, c.url) << c.what;
      EXPECT_EQ(link.auth, c.auth) << c.what;
      // Since every round edits the start entry, a normal send names it as replaced. Only the
      // shared row ends with the used entry's address, so comparing the addresses tells the two
      // apart.
      EXPECT_EQ(link.replaces.has_value(), c.url != used.url) << c.what;  // a shared one replaces nothing
    } else {
      EXPECT_EQ(model.url(), c.url) << c.what;
      EXPECT_EQ(model.auth(), c.auth) << c.what;
    }
  }
}

// A clipboard of only whitespace counts as empty and leaves the typed address alone; other text is
// trimmed and replaces the whole field rather than being inserted into it.
TEST_F(LinkDialog, PastingReplacesTheAddressAndAnEmptyClipboardChangesNothing) {
  LinkDialogModel& model = open();
  model.setUrl("old.example.org");
  clipboard.contents = "  \n";
  model.paste();
  EXPECT_EQ(model.url(), "old.example.org");
  clipboard.contents = " https://new.example.org/p\n";
  model.paste();
  EXPECT_EQ(model.url(), "https://new.example.org/p");
}

// A failed paste changes neither address nor login and tells the reason in the snack bar. A
// successful one replaces both together: "7d" becomes 7 × 86400 = 604800 seconds, and settings
// without a token clear the login, so it cannot go out with another address.
TEST_F(LinkDialog, PastedSettingsSetAddressAndLoginOrSayWhyNot) {
  LinkDialogModel& model = open();
  model.setUrl("kept.example.org");
  clipboard.contents = "not settings";
  model.pasteAll();
  EXPECT_EQ(model.url(), "kept.example.org");
  EXPECT_FALSE(model.hasAuth());
  EXPECT_EQ(ui.snackController()->text(), "剪贴板里的内容不是 JSON");

  clipboard.contents = R"({"url": "https://p.example.org", "rootToken": "r", "lifetime": "7d", "callback": "https://cb.example.org"})";
  model.pasteAll();
  EXPECT_EQ(model.url(), "https://p.example.org");
  ASSERT_TRUE(model.auth());
  EXPECT_EQ(model.auth()->life, std::chrono::seconds(604800));
  clipboard.contents = R"({"url": "https://plain.example.org"})";
  model.pasteAll();  // settings without a login drop the one attached before
  EXPECT_FALSE(model.hasAuth());
  model.send();
  EXPECT_EQ(sent().url, "https://plain.example.org");
}

TEST_F(LinkDialog, TheSheetsAnswerWithTheDialogsResult) {
  // With no account there is no link history to show, so the first dialog to open is the one for
  // the address.
  auto composing = sheets.composeLink(nullptr, {});
  LinkDialogModel* shown = top<LinkDialogModel>();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->url(), "https://");
  shown->setUrl("example.org");
  shown->send();
  const std::optional<chat::LinkCompose> link = await(std::move(composing));
  ASSERT_TRUE(link);
  EXPECT_EQ(link->url, "https://example.org");

  auto dismissed = sheets.composeLink(nullptr, {});
  top<LinkDialogModel>()->cancel();
  EXPECT_FALSE(await(std::move(dismissed)));
}

class LinkHistory : public ComposerDialogs {
 protected:
  // The entries and the master account are ready by now, because members are initialised before
  // the constructor body runs. The history holds one entry with a login at index 0 and one without
  // at index 1, and the cases address the rows by these positions.
  LinkHistory() {
    SubAccountKeys keys;
    keys.uid = QStringLiteral("uid-1");
    account = std::make_shared<models::SubAccount>(std::move(keys), master);
    account->linkHistory = {login, plain};
  }
  // The callback only records which entries were deleted and does not touch the account, so a case
  // can check both their identity and their order.
  QCoro::Task<std::optional<chat::LinkCompose>> compose() {
    return sheets.composeLink(account, [this](const models::LinkPreset& preset) { forgotten.append(preset); });
  }
  const models::LinkPreset login{"https://a.example.org", "root", std::chrono::seconds(604800),
                                 "https://www.cb.example.org/back", ""};
  const models::LinkPreset plain{"https://b.example.org", "", {}, "", ""};
  models::MasterAccount master{QStringLiteral("m1"), SecretBytes::copyOf(QByteArray(32, 'k'))};
  AccountPtr account;
  QList<models::LinkPreset> forgotten;
};

TEST_F(LinkHistory, RowsShowTheSiteAndTheLoginLine) {
  auto composing = compose();
  LinkHistoryDialogModel* history = top<LinkHistoryDialogModel>();
  ASSERT_NE(history, nullptr);
  const QVariantList rows = history->rows();
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0].toMap()["site"].toString(), "a.example.org");
  EXPECT_EQ(rows[0].toMap()["meta"].toString(), "7 天 · www.cb.example.org");
  EXPECT_EQ(rows[1].toMap()["meta"].toString(), "");
  history->cancel();
  EXPECT_FALSE(await(std::move(composing)));
  EXPECT_TRUE(forgotten.isEmpty());
}

TEST_F(LinkHistory, SharingSendsTheEntryAsItIsAndEditingNamesItAsReplaced) {
  auto shared = compose();
  top<LinkHistoryDialogModel>()->share(0);
  const std::optional<chat::LinkCompose> again = await(std::move(shared));
  ASSERT_TRUE(again);
  EXPECT_EQ(again->url, login.url);
  EXPECT_EQ(again->auth, login.draft());
  EXPECT_FALSE(again->replaces);

  auto edited = compose();
  top<LinkHistoryDialogModel>()->edit(0);
  // The task cannot be awaited here, as it finishes only when the address dialog answers.
  // Processing events lets it resume after the history dialog has closed and open the next one.
  QCoreApplication::processEvents();  // the sheets go on to the address dialog
  LinkDialogModel* address = top<LinkDialogModel>();
  ASSERT_NE(address, nullptr);
  EXPECT_EQ(address->url(), login.url);
  EXPECT_EQ(address->auth(), login.draft());
  address->setUrl("https://a.example.org/new");
  address->send();
  const std::optional<chat::LinkCompose> changed = await(std::move(edited));
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->url, "https://a.example.org/new");
  EXPECT_EQ(changed->auth, login.draft());
  EXPECT_EQ(changed->replaces, login);
}

TEST_F(LinkHistory, DeletingForgetsTheEntryAndTheLastGoesOnToANewAddress) {
  auto composing = compose();
  LinkHistoryDialogModel* history = top<LinkHistoryDialogModel>();
  history->remove(1);
  EXPECT_TRUE(history->isOpen());
  EXPECT_EQ(history->rows().size(), 1);
  // After the first removal the remaining entry is at index 0. Deleting it leaves nothing to
  // choose from, so the flow moves to an empty address dialog by itself, with no call to
  // newAddress().
  history->remove(0);
  EXPECT_EQ(forgotten, (QList<models::LinkPreset>{plain, login}));
  QCoreApplication::processEvents();
  LinkDialogModel* address = top<LinkDialogModel>();
  ASSERT_NE(address, nullptr);
  EXPECT_EQ(address->url(), "https://");
  EXPECT_FALSE(address->hasAuth());
  address->cancel();
  EXPECT_FALSE(await(std::move(composing)));
}

// The deleted login must be missing from the login dialog too, although the callback here only
// records it. The lifetime remembered for a token is applied when that token is entered: 7776000
// seconds is 90 days, index 3.
TEST_F(LinkHistory, TheLoginDialogOffersTheAccountsTokensAndTheUsedLoginsLeft) {
  const models::LinkPreset other{"https://c.example.org", "other", std::chrono::seconds(3600), "", ""};
  account->linkHistory = {login, plain, other};
  account->linkRootTokens = {"other", "root"};
  account->linkTokenLifetimes.insertOrAssign("root", 7776000);
  auto composing = compose();
  LinkHistoryDialogModel* history = top<LinkHistoryDialogModel>();
  history->remove(0);
  history->newAddress();
  QCoreApplication::processEvents();
  LinkDialogModel* address = top<LinkDialogModel>();
  ASSERT_NE(address, nullptr);
  EXPECT_TRUE(address->offersLogin());
  auto editing = address->editLogin();
  LinkAuthDialogModel* auth = top<LinkAuthDialogModel>();
  ASSERT_NE(auth, nullptr);
  const QVariantList used = auth->presets();
  ASSERT_EQ(used.size(), 1);  // the deleted login is gone, the plain entry has none
  EXPECT_EQ(used[0].toMap()["site"].toString(), "c.example.org");
  auth->setToken("root");
  EXPECT_EQ(auth->lifetime(), 3);  // last used with 90 days
  auth->cancel();
  await(std::move(editing));
  address->cancel();
  EXPECT_FALSE(await(std::move(composing)));
}

// Every list of the link flow names a site by the page name the preview
// cache holds and draws its cached icon; a site without a preview keeps its
// host and letter. Each address is fetched once, however many lists show it.
TEST_F(LinkHistory, TheListsNameTheirSitesFromThePreviewsElseByTheirHosts) {
  // Only the first address has a scripted page, so the preview of the second fails. The cache is
  // built on the pages and must come after them.
  testing::SitePages pages;
  pages.site(login.url, QStringLiteral("Alpha Docs"), QStringLiteral("https://a.example.org/a.png"), testing::squarePng(32));
  LinkMetaCache cache(pages);
  sheets.previewSitesFrom(&cache);
  account->linkRootTokens = {"root"};
  const auto nameIn = [](const QVariantMap& sites, const QString& address) {
    return sites.value(address).toMap().value("name").toString();
  };
  const auto iconIn = [](const QVariantMap& sites, const QString& address) {
    return sites.value(address).toMap().value("icon").toByteArray();
  };

  auto composing = compose();
  LinkHistoryDialogModel* history = top<LinkHistoryDialogModel>();
  ASSERT_NE(history, nullptr);
  // The cache gets an entry for a failed preview as well, so waiting for both addresses ends even
  // though one has no page.
  velaro::testing::spinUntil([&] { return cache[login.url] && cache[plain.url]; });
  EXPECT_EQ(nameIn(history->sites(), login.url), "Alpha Docs");
  EXPECT_EQ(iconIn(history->sites(), login.url), testing::squarePng(32));
  EXPECT_EQ(nameIn(history->sites(), plain.url), "b.example.org") << "a failed preview names the host";
  EXPECT_TRUE(iconIn(history->sites(), plain.url).isEmpty());

  history->newAddress();
  QCoreApplication::processEvents();
  LinkDialogModel* address = top<LinkDialogModel>();
  ASSERT_NE(address, nullptr);
  auto editing = address->editLogin();
  LinkAuthDialogModel* auth = top<LinkAuthDialogModel>();
  ASSERT_NE(auth, nullptr);
  ASSERT_EQ(auth->presets().size(), 1);
  EXPECT_EQ(auth->presets()[0].toMap()["url"].toString(), login.url);
  EXPECT_EQ(nameIn(auth->sites(), login.url), "Alpha Docs") << "the used configurations too";
  EXPECT_EQ(iconIn(auth->sites(), login.url), testing::squarePng(32));
  auth->cancel();
  await(std::move(editing));

  // This list is built apart from the sheets and knows only hosts until it is given the cache. The
  // icon is then there at once, with no waiting, because the entry is already held.
  LinkUrlPickModel urls({plain.url, login.url}, &ui);
  EXPECT_EQ(nameIn(urls.sites(), login.url), "a.example.org") << "no cache followed yet";
  urls.previewSites(&cache);
  EXPECT_EQ(iconIn(urls.sites(), login.url), testing::squarePng(32)) << "the phone's used addresses";
  // The history, the login dialog and this list have all shown the first address by now, and the
  // count of 1 proves that they share one fetch.
  EXPECT_EQ(pages.fetches.value(login.url), 1);
  EXPECT_EQ(pages.fetches.value(plain.url), 1) << "a failure is not fetched again";

  address->cancel();
  EXPECT_FALSE(await(std::move(composing)));
}

class ContactPick : public ComposerDialogs {
 protected:
  // The friends are added out of order and each plays a part: one has a nickname, one has no
  // username, one is the recipient, and one is not connected and must not be listed.
  ContactPick() {
    SubAccountKeys keys;
    keys.uid = QStringLiteral("uid-1");
    keys.username = QStringLiteral("mine");
    account = std::make_shared<models::SubAccount>(std::move(keys), master);
    addFriend("s-zed", "zed", "", "");
    addFriend("s-bob", "bob", "Hannah", "");
    addFriend("s-old", "", "Old app", "");
    addFriend("s-dan", "dan", "", "");
    addFriend("s-amy", "amy", "", "");
    addFriend("s-off", "offline", "", "").connected = false;
  }
  // Returns the stored friend, which the account keeps alive, so that a caller can change a
  // further field after adding it.
  models::Friend& addFriend(const QString& sid, const QString& username, const QString& nickname, const QString& note) {
    auto contact = std::make_shared<models::Friend>(sid);
    contact->username = username;
    contact->nickname = nickname;
    contact->note = note;
    account->friends.append(contact);
    return *contact;
  }
  QStringList listed() {
    QStringList ids;
    for (const PickRowListModel::Row& row : top<PickerModel>()->rowsModel()->rows()) ids.append(row.key);
    return ids;
  }
  models::MasterAccount master{QStringLiteral("m1"), SecretBytes::copyOf(QByteArray(32, 'k'))};
  AccountPtr account;
};

// The own card has the empty key and stays first. The rest sort without regard to case: by
// character code "Old app" would come before "amy". The friend without a username is listed but
// disabled with a reason, and toggling it has no effect.
TEST_F(ContactPick, TheOwnCardComesFirstThenFriendsButTheRecipientByName) {
  auto picking = sheets.pickContactCards(account, "s-dan");
  PickerModel* picker = top<PickerModel>();
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->title(), "分享联系人");
  EXPECT_EQ(picker->actionLabel(), "发送");
  EXPECT_EQ(listed(), (QStringList{"", "s-amy", "s-bob", "s-old", "s-zed"}));
  const QList<PickRowListModel::Row>& rows = picker->rowsModel()->rows();
  EXPECT_EQ(rows[0].label, "mine（我）");
  EXPECT_EQ(rows[3].note, "对方版本过旧，不能分享");
  EXPECT_FALSE(rows[3].enabled);
  picker->toggle("s-old");
  EXPECT_TRUE(picker->chosen().isEmpty());
  picker->dismiss();
  EXPECT_FALSE(await(std::move(picking)));
}

// The ticks go zed, bob, own card, but the answer is own card, bob, zed. Searching "hann" finds
// bob by nickname, and the tick made before the search survives the filter. The empty key stands
// for the own card, which comes back as the fixture's "s-me".
TEST_F(ContactPick, CardsComeInListOrderWithTheOwnCardFirstWhateverTheTicking) {
  auto picking = sheets.pickContactCards(account, "s-dan");
  PickerModel* picker = top<PickerModel>();
  picker->toggle("s-zed");
  picker->setSearch("hann");
  picker->toggle("s-bob");
  picker->setSearch("");
  picker->toggle("");
  picker->confirm();
  const std::optional<QList<CardInfo>> cards = await(std::move(picking));
  ASSERT_TRUE(cards);
  ASSERT_EQ(cards->size(), 3);
  EXPECT_EQ((*cards)[0].sid, "s-me");
  EXPECT_EQ((*cards)[1].sid, "s-bob");
  EXPECT_EQ((*cards)[1].nickname, "Hannah");
  EXPECT_EQ((*cards)[1].username, "bob");
  EXPECT_TRUE((*cards)[1].invite.isEmpty());
  EXPECT_EQ((*cards)[2].sid, "s-zed");
}

}  // namespace
}  // namespace velaro::app
