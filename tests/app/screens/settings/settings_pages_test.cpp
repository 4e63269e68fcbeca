// The settings pages: the language and appearance choices, the notification
// and privacy switches, and the text size dialog.
#include <gtest/gtest.h>

#include "model_signals.h"
#include "screens/settings/settings_pages.h"
#include "screens/settings/text_size_dialog_model.h"
#include "settings_fixture.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using SettingsPages = SettingsTest;

// Reads one role from every row in order, as text. A role the model does not supply comes out as
// an empty string, so the list still has one entry per row.
QStringList column(const QAbstractItemModel& model, int role) {
  QStringList values;
  for (int row = 0; row < model.rowCount(); ++row) values << model.index(row, 0).data(role).toString();
  return values;
}

// Returns all the selected keys instead of the first, so that a page with no choice marked, or
// with two, fails the comparison.
QStringList checked(const ChoicePaneListModel& pane) {
  QStringList keys;
  for (int row = 0; row < pane.rowCount(); ++row) {
    if (pane.index(row).data(ChoicePaneListModel::SelectedRole).toBool())
      keys << pane.index(row).data(ChoicePaneListModel::KeyRole).toString();
  }
  return keys;
}

TEST_F(SettingsPages, TheLanguagePageStoresOnlyAnotherLanguage) {
  // The function hands back a bare pointer, and the test takes ownership of it.
  std::unique_ptr<ChoicePaneListModel> pane(newLanguagePane(preferences()));
  EXPECT_EQ(pane->title(), QStringLiteral("语言"));
  const QStringList labels = column(*pane, ChoicePaneListModel::LabelRole);
  ASSERT_EQ(labels.size(), 17);
  EXPECT_EQ(labels.first(), QStringLiteral("简体中文"));
  EXPECT_EQ(labels[9], QStringLiteral("العربية"));
  EXPECT_EQ(labels.last(), QStringLiteral("Polski"));
  EXPECT_EQ(checked(*pane), QStringList{"hans"}) << "the language in force while none is chosen";

  // Listens from before the first choice, so the exact list taken later also proves that choosing
  // row 0 signalled nothing.
  ModelSignals changes(*pane);
  pane->choose(0);
  // Choosing the language already in force leaves the preference unset, in memory and in the
  // folder, so "none chosen" stays distinct from a stored Chinese.
  EXPECT_EQ(language_.chosenLang(), std::nullopt) << "the language shown as selected is not stored";
  EXPECT_FALSE(folder_.read(QStringLiteral("lang")).has_value());

  pane->choose(2);
  EXPECT_EQ(language_.chosenLang(), Lang::en);
  EXPECT_EQ(currentLang(), Lang::en) << "the interface switches at once";
  EXPECT_EQ(folder_.read(QStringLiteral("lang")), QStringLiteral("en"));
  EXPECT_EQ(checked(*pane), QStringList{"en"});
  // Two rows change: row 0 loses the mark and row 2 gains it.
  EXPECT_EQ(changes.take(), (QStringList{"change 0", "change 2"}));
  EXPECT_EQ(column(*pane, ChoicePaneListModel::LabelRole), labels) << "the native names stay as they are";

  // With 17 languages the valid rows are 0 to 16, so 17 is the first one past the end. Both calls
  // must be ignored.
  pane->choose(17);
  pane->choose(-1);
  EXPECT_EQ(language_.chosenLang(), Lang::en);
}

TEST_F(SettingsPages, TheAppearancePageFollowsTheThemeMode) {
  std::unique_ptr<ChoicePaneListModel> pane(newThemePane(preferences()));
  EXPECT_EQ(pane->title(), QStringLiteral("外观"));
  EXPECT_EQ(column(*pane, ChoicePaneListModel::LabelRole), (QStringList{"跟随系统", "浅色", "深色"}));
  EXPECT_EQ(checked(*pane), QStringList{"system"});

  // The counter moves when the mode is written, so an equal value before and after means no write
  // took place. Comparing the mode alone would not show a needless write of the same value.
  const int before = display_.themeModeChanged().value();
  pane->choose(0);
  EXPECT_EQ(display_.themeModeChanged().value(), before) << "the mode in force writes nothing";

  pane->choose(2);
  EXPECT_EQ(display_.themeMode(), ThemeMode::dark);
  EXPECT_EQ(folder_.read(QStringLiteral("theme_mode")), QStringLiteral("dark"));
  EXPECT_EQ(checked(*pane), QStringList{"dark"});

  display_.setThemeMode(ThemeMode::light);
  EXPECT_EQ(checked(*pane), QStringList{"light"}) << "a change made elsewhere shows";
}

TEST_F(SettingsPages, EachNotificationSwitchChangesOnlyItsOwnTone) {
  enterIdentity(false);
  std::unique_ptr<SwitchPaneListModel> pane(newNotifyPane(state(), identity_));
  EXPECT_EQ(pane->title(), QStringLiteral("通知"));
  EXPECT_EQ(column(*pane, SwitchPaneListModel::KeyRole),
            (QStringList{"identity-message-sound", "identity-other-account-sound", "identity-sent-sound"}));
  EXPECT_EQ(column(*pane, SwitchPaneListModel::TitleRole), (QStringList{"消息提示音", "其他账号的消息提示音", "发消息提示音"}));

  struct Case {
    const char* key;
    bool on;
    bool message, otherAccount, sent;
  };
  // The cases run in order on one identity and carry over. As message, other account and sent, the
  // switches start at on, off, on and go to off, off, on; then off, on, on; then off, on, off; and
  // finally on, on, off.
  const Case cases[] = {
      {"identity-message-sound", false, false, false, true},
      {"identity-other-account-sound", true, false, true, true},
      {"identity-sent-sound", false, false, true, false},
      {"identity-message-sound", true, true, true, false},
  };
  ModelSignals changes(*pane);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    pane->toggle(c.key, c.on);
    EXPECT_EQ(identity_->messageSound, c.message);
    EXPECT_EQ(identity_->otherAccountSound, c.otherAccount);
    EXPECT_EQ(identity_->sentSound, c.sent);
    // Taking the signals also empties the record, so each pass counts only its own.
    EXPECT_EQ(changes.take().size(), 1) << "one row changed in place";
  }
  // Kept as a reference so that it shows notifications arriving after this line. Counting starts
  // here, after the loop's real changes.
  const int& notifications = countNotifications();
  // The last case for this key already left it off, so this repeats the value in force.
  pane->toggle("identity-sent-sound", false);
  pane->toggle("no-such-switch", true);
  EXPECT_EQ(notifications, 0) << "a switch already in place writes nothing";
}

TEST_F(SettingsPages, ThePrivacyPageShowsTheAutoAcceptSwitchOnlyWithAnIdentity) {
  struct Case {
    const char* what;
    bool identity;
    QStringList keys;
  };
  const Case cases[] = {
      {"no identity", false, {"prevent-screenshot"}},
      {"an identity", true, {"prevent-screenshot", "identity-auto-accept"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // newSettingsPage is given no identity and goes by the state's current one, so the case before
    // must not leave one behind.
    state().exitMaster();
    if (c.identity) enterIdentity(false);
    std::unique_ptr<QObject> page(newSettingsPage(state(), preferences(), "privacy-settings"));
    // The page comes back as a plain QObject, and the cast also checks that it is a page of
    // switches.
    auto* pane = qobject_cast<SwitchPaneListModel*>(page.get());
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->title(), QStringLiteral("隐私"));
    EXPECT_EQ(column(*pane, SwitchPaneListModel::KeyRole), c.keys);
    EXPECT_EQ(column(*pane, SwitchPaneListModel::SubtitleRole).first(), QStringLiteral("打开后，整个 App 不能截屏和录屏"));
  }

  // Uses the identity that the loop's second case entered, which is why the auto-accept switch is
  // the last row here.
  std::unique_ptr<SwitchPaneListModel> pane(newPrivacyPane(state(), preferences(), identity_));
  pane->toggle("prevent-screenshot", true);
  EXPECT_TRUE(screen_.always());
  EXPECT_EQ(pane->rows().first().on, true) << "the page follows the protection's counter";
  pane->toggle("identity-auto-accept", true);
  EXPECT_TRUE(identity_->autoAcceptFriends);
  EXPECT_EQ(pane->rows().last().on, true);
}

// A desktop that cannot keep its windows out of captures.
class RefusingHost final : public HostChannels, public HostChannel {
 public:
  // Every name leads to this same object, so each call made through the host is refused.
  HostChannel& channel(const QString&) override { return *this; }
  QCoro::Task<QVariant> invokeMethod(QString, QVariant) override {
    throw HostPlatformError("screen-capture protection is not available on this desktop");
    // Never reached, but it makes the function a coroutine. The exception is then kept in the task
    // and thrown where the task is awaited, as with a failed asynchronous call, instead of
    // straight out of the call.
    co_return QVariant();
  }
};

TEST_F(SettingsPages, ThePrivacyPageSaysWhenTheDesktopCannotPreventScreenshots) {
  // The host is declared before the protection that uses it, and the page after both, so they are
  // destroyed in the opposite order.
  RefusingHost host;
  SecureScreen screen(folder_, host);
  std::unique_ptr<SwitchPaneListModel> pane(newPrivacyPane(state(), {language_, display_, screen}, nullptr));
  pane->toggle("prevent-screenshot", true);
  // The refusal arrives through a coroutine, so pending work has to finish before the subtitle is
  // read.
  settle();
  EXPECT_TRUE(pane->rows().first().on) << "the setting stays as the user chose";
  EXPECT_EQ(pane->rows().first().subtitle, QStringLiteral("这台电脑的桌面不能防止截屏，截屏和录屏不受限制"));
  pane->toggle("prevent-screenshot", false);
  settle();
  // Switching off brings back the usual text, although this host would refuse that call as well.
  EXPECT_EQ(pane->rows().first().subtitle, QStringLiteral("打开后，整个 App 不能截屏和录屏"));
}

TEST_F(SettingsPages, OnlyTheSettingsOwnPagesAreBuiltHere) {
  struct Case {
    const char* name;
    bool identity;
    bool built;
  };
  // "notify" appears twice because it is built only for an identity. The last four give null even
  // with an identity, so a caller has to get those pages elsewhere.
  const Case cases[] = {
      {"lang", false, true},        {"theme", false, true},    {"privacy-settings", false, true},
      {"notify", false, false},     {"notify", true, true},    {"account", true, false},
      {"mnemonic", true, false},    {"move", true, false},     {"qr", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state().exitMaster();
    if (c.identity) enterIdentity(false);
    std::unique_ptr<QObject> page(newSettingsPage(state(), preferences(), c.name));
    EXPECT_EQ(page != nullptr, c.built);
  }
}

TEST_F(SettingsPages, TheTextSizeDialogAppliesOnlyAnotherSizeOnDone) {
  display_.setTextSize(TextSize::large);
  TextSizeDialogModel dialog(display_);
  EXPECT_EQ(dialog.stopLabels(), (QStringList{"小", "标准", "大", "特大"}));
  // The stops are numbered from 0 in the order of the labels, so large is stop 2.
  EXPECT_EQ(dialog.stop(), 2);
  EXPECT_FALSE(dialog.doneEnabled());

  struct Case {
    double position;
    int stop;
    QString name;
    bool doneEnabled;
    double previewFactor;
  };
  const double large = scaleFactor(TextSize::large);
  // The preview factor is relative to the size in force, not to the standard one: the target's
  // scale divided by large's, which gives 1.0 on large itself.
  const double toSmall = scaleFactor(TextSize::small) / large;
  const double toExtraLarge = scaleFactor(TextSize::extraLarge) / large;
  // A position goes to the nearest stop and is held within 0 to 3: 1.6 and 2.4 both give 2, 9.0
  // gives 3 and -4.0 gives 0. The last case has to end on stop 2, because the done() after the
  // loop relies on the size in force being selected.
  const Case cases[] = {
      {0.2, 0, "小", true, toSmall},          {1.6, 2, "大", false, 1.0}, {3.0, 3, "特大", true, toExtraLarge},
      {9.0, 3, "特大", true, toExtraLarge}, {-4.0, 0, "小", true, toSmall}, {2.4, 2, "大", false, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    dialog.moveTo(c.position);
    EXPECT_EQ(dialog.stop(), c.stop);
    EXPECT_EQ(dialog.valueName(), c.name);
    EXPECT_EQ(dialog.doneEnabled(), c.doneEnabled);
    EXPECT_DOUBLE_EQ(dialog.previewFactor(), c.previewFactor);
  }
  dialog.done();
  EXPECT_TRUE(dialog.isOpen()) << "done is disabled on the size in force";

  dialog.moveTo(1);
  EXPECT_EQ(display_.textSize(), TextSize::large) << "nothing applies before done";
  dialog.done();
  EXPECT_FALSE(dialog.isOpen());
  EXPECT_EQ(display_.textSize(), TextSize::standard);
  // The result is the number of the chosen stop, 1 for standard, not the size's name or scale.
  EXPECT_EQ(dialog.result(), QVariant(1));
}

TEST_F(SettingsPages, ACancelledTextSizeDialogChangesNothing) {
  TextSizeDialogModel dialog(display_);
  dialog.moveTo(3);
  dialog.cancel();
  EXPECT_FALSE(dialog.isOpen());
  EXPECT_EQ(display_.textSize(), TextSize::standard);
  // Standard is also the size when nothing is stored, so the size alone would not rule out a
  // write; the missing entry does.
  EXPECT_FALSE(folder_.read(QStringLiteral("text_size")).has_value());
}

}  // namespace
}  // namespace velaro::app::testing
