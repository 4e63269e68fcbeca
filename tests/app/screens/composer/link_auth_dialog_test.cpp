/*
 * Works the login form through its setters, reads back the errors and choices they lead to, and
 * then looks at what closing it yields. Each open() builds a fresh model from an optional attached
 * login and a list of used configurations. done() or share() closes the form, and closedWith()
 * unpacks the result. The form handles a lifetime as an index into the choices offered, while
 * drafts and presets carry it in seconds, so the expectations go back and forth between the two.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "app/support/scripted_files.h"
#include "screens/composer/link_auth_dialog_model.h"

// The login settings form of a link, on its own.
namespace velaro::app {
namespace VELARO_FILE_SCOPE {

using std::chrono::seconds;
using testing::MemoryClipboard;

// A dialog without a result gives an empty variant here, so a form that stayed open fails the
// expectation instead of reading a missing value. It has to be EXPECT, as ASSERT works only in
// functions returning void.
LinkAuthResult closedWith(const LinkAuthDialogModel& dialog) {
  EXPECT_FALSE(dialog.isOpen());
  return LinkAuthDialogModel::resultOf(dialog.result().value_or(QVariant()));
}

class LinkAuthDialog : public ::testing::Test {
 protected:
  // Replaces the dialog of the previous call, so a reference from an earlier open() must not be
  // used afterwards.
  LinkAuthDialogModel& open(std::optional<models::LinkAuthDraft> current = std::nullopt,
                            QList<models::LinkPreset> used = {}) {
    dialog = std::make_unique<LinkAuthDialogModel>(
        rootTokens, std::move(current), std::make_shared<QList<models::LinkPreset>>(std::move(used)), &clipboard,
        nullptr);
    return *dialog;
  }
  // Lifetimes in seconds remembered for a token: 604800 is 7 * 86400, the offered seven days,
  // while 0 and 1234 match no choice.
  LinkAuthDialogModel::RootTokens rootTokens{{"seven", 604800}, {"zero", 0}, {"odd", 1234}};
  MemoryClipboard clipboard;
  // Declared after the clipboard it is given a pointer to, so it is destroyed first.
  std::unique_ptr<LinkAuthDialogModel> dialog;
};

TEST_F(LinkAuthDialog, TheFormJudgesTokenAndCallback) {
  // The start has 20 characters, so this is 2050 long: with "bb" it is 2052 and refused, cut to
  // 2048 it is accepted.
  const QString longCallback = "https://example.org/" + QString(2030, 'a');
  const struct {
    const char* what;
    QString token;
    bool extra;
    QString callback;
    QString tokenError;
    QString callbackError;
    bool ok;
  } cases[] = {
      {"nothing at all", "", false, "https://", "", "", true},
      {"a token alone", "t", false, "https://", "", "", true},
      {"the bare start is no callback", "", true, "https://", "", "", true},
      {"a callback needs a token", " ", true, "https://cb.example.org", "请输入口令", "", false},
      {"token and callback", "t", true, " https://cb.example.org/x ", "", "", true},
      {"plain http", "t", true, "http://cb.example.org", "", "回调地址要以 https:// 开头", false},
      {"a blank inside", "t", true, "https://cb.exa mple.org", "", "回调地址要以 https:// 开头", false},
      {"too long", "t", true, longCallback + "bb", "", "回调地址要以 https:// 开头", false},
      {"just long enough", "t", true, longCallback.left(2048), "", "", true},
      {"a closed section hides the callback", "", false, "http://cb.example.org", "", "", true},
  };
  for (const auto& c : cases) {
    LinkAuthDialogModel& model = open();
    model.setToken(c.token);
    if (c.extra) model.toggleExtra();
    model.setCallback(c.callback);
    EXPECT_EQ(model.tokenError(), c.tokenError) << c.what;
    EXPECT_EQ(model.callbackError(), c.callbackError) << c.what;
    EXPECT_EQ(model.canFinish(), c.ok) << c.what;
    model.done();
    // done() on a form with an error leaves it open, so the user can correct it.
    EXPECT_EQ(model.isOpen(), !c.ok) << c.what;
  }
}

TEST_F(LinkAuthDialog, StartsFromTheAttachedLogin) {
  const struct {
    const char* what;
    std::optional<models::LinkAuthDraft> current;
    // An index into lifetimes(): 3600 s is 0, 86400 s is 1, 604800 s is 2. Without a login the
    // form starts at 1, but a login whose lifetime is not offered, such as 60 s, starts at 0.
    int lifetime;
    bool extra;
    QString callback;
  } cases[] = {
      {"no login", std::nullopt, 1, false, "https://"},
      {"a lifetime not offered", models::LinkAuthDraft{"r", seconds(60), "", ""}, 0, false, "https://"},
      {"seven days with a callback", models::LinkAuthDraft{"r", seconds(604800), "https://cb.example.org", "x"}, 2,
       true, "https://cb.example.org"},
      {"extra data alone", models::LinkAuthDraft{"r", seconds(86400), "", "x"}, 1, false, "https://"},
  };
  for (const auto& c : cases) {
    LinkAuthDialogModel& model = open(c.current);
    EXPECT_EQ(model.token(), c.current ? c.current->root : QString()) << c.what;
    EXPECT_EQ(model.lifetime(), c.lifetime) << c.what;
    EXPECT_EQ(model.extra(), c.extra) << c.what;
    EXPECT_EQ(model.callback(), c.callback) << c.what;
  }
  QStringList labels;
  // Reads the dialog left by the last round; the choices are the same for each login.
  for (const QVariant& choice : dialog->lifetimes()) labels.append(choice.toMap()["label"].toString());
  EXPECT_EQ(labels, (QStringList{"1 小时", "1 天", "7 天", "90 天", "1 年"}));

  // Extra data behind a closed section does not go with the login.
  open(models::LinkAuthDraft{"r", seconds(86400), "", "x"}).done();
  const LinkAuthResult result = closedWith(*dialog);
  EXPECT_EQ(result.auth, (models::LinkAuthDraft{"r", seconds(86400), "", ""}));
  EXPECT_FALSE(result.shared);
}

TEST_F(LinkAuthDialog, AKnownTokenSelectsItsLastLifetime) {
  const struct {
    QString typed;
    int lifetime;
  } cases[] = {{"seven", 2}, {" seven ", 2}, {"zero", 4}, {"odd", 4}, {"unknown", 4}};
  for (const auto& c : cases) {
    LinkAuthDialogModel& model = open();
    // Moves away from the default first, so a 4 afterwards shows that the token changed nothing:
    // "zero" and "odd" are known, but their lifetimes are not offered.
    model.chooseLifetime(4);
    model.setToken(c.typed);
    EXPECT_EQ(model.lifetime(), c.lifetime) << c.typed.toStdString();
  }
}

TEST_F(LinkAuthDialog, ClosingTheSectionLeavesCallbackAndExtraOutButKeepsThem) {
  LinkAuthDialogModel& model = open();
  model.setToken(" root ");
  model.toggleExtra();
  model.setCallback("https://https://cb.example.org");
  EXPECT_EQ(model.callback(), "https://cb.example.org");
  model.setExt(" data ");
  // Closes the section again: the form still holds the callback, but done() leaves it out.
  model.toggleExtra();
  EXPECT_EQ(model.callback(), "https://cb.example.org");
  model.done();
  EXPECT_EQ(closedWith(model).auth, (models::LinkAuthDraft{"root", seconds(86400), "", ""}));

  // Destroys the first dialog, so only the new reference is valid from here on.
  LinkAuthDialogModel& again = open();
  again.setToken("root");
  again.toggleExtra();
  again.setCallback("https://cb.example.org");
  again.setExt(" data ");
  again.chooseLifetime(0);
  again.done();
  EXPECT_EQ(closedWith(again).auth, (models::LinkAuthDraft{"root", seconds(3600), "https://cb.example.org", "data"}));
}

TEST_F(LinkAuthDialog, TheCallbackFieldsButtonsAndTheExtraLimit) {
  LinkAuthDialogModel& model = open();
  model.toggleExtra();
  EXPECT_FALSE(model.canClearCallback());
  clipboard.contents = " \n";
  model.pasteCallback();  // an empty clipboard changes nothing
  EXPECT_EQ(model.callback(), "https://");
  clipboard.contents = " https://pasted.example.org/cb\n";
  model.pasteCallback();
  EXPECT_EQ(model.callback(), "https://pasted.example.org/cb");
  EXPECT_TRUE(model.canClearCallback());
  // Clearing goes back to the bare start, which counts as no callback, and not to an empty field.
  model.clearCallback();
  EXPECT_EQ(model.callback(), "https://");

  // 2047 letters and two emoji are 2049 code points but 2051 UTF-16 units, so a limit counted in
  // units would leave half a surrogate pair.
  model.setExt(QString(2047, 'x') + "😀😀");  // cut at 2048 code points, not inside the emoji
  EXPECT_EQ(model.ext(), QString(2047, 'x') + "😀");
}

TEST_F(LinkAuthDialog, UsedConfigurationsLoadIntoTheFormOrGoAsTheyAre) {
  // 7776000 s are 90 days, choice 3; the 99 s of the second preset match no choice.
  const models::LinkPreset extOnly{"https://a.example.org", "root-a", seconds(7776000), "", "e"};
  const models::LinkPreset odd{"https://b.example.org", "root-b", seconds(99), "https://cb.example.org", ""};
  LinkAuthDialogModel& model = open(std::nullopt, {extOnly, odd});
  const QVariantList rows = model.presets();
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0].toMap()["site"].toString(), "a.example.org");
  EXPECT_EQ(rows[0].toMap()["meta"].toString(), "90 天");

  model.load(0);
  EXPECT_EQ(model.token(), "root-a");
  EXPECT_EQ(model.lifetime(), 3);
  EXPECT_TRUE(model.extra());  // its extra data opens the section
  EXPECT_EQ(model.callback(), "https://");
  EXPECT_EQ(model.ext(), "e");
  model.load(1);  // a lifetime not offered keeps the selection
  EXPECT_EQ(model.lifetime(), 3);
  EXPECT_EQ(model.callback(), "https://cb.example.org");
  EXPECT_EQ(model.ext(), "");
  // There are only rows 0 and 1, so this changes nothing and the token of row 1 stays.
  model.load(7);
  EXPECT_EQ(model.token(), "root-b");

  // Sharing closes the dialog with the preset itself, although the form holds the values of row 1
  // by now.
  model.share(0);
  const LinkAuthResult result = closedWith(model);
  EXPECT_EQ(result.shared, extOnly);
  EXPECT_EQ(result.auth, extOnly.draft());
}

}  // namespace
}  // namespace velaro::app
