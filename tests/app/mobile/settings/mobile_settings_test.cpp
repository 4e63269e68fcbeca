// The phone's settings page: its cards of rows with and without an identity,
// the switch rows, the pages the rows open, and the pages only the phone has
// (the home layout choice, the identity's five notification switches).
#include <gtest/gtest.h>

#include "mobile/settings/mobile_settings_rows.h"
#include "screens/settings/settings_pages.h"
#include "settings_fixture.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

class MobileSettings : public SettingsTest {
 protected:
  // Builds the shared list model with the phone's rows, mobileSettingsRows. It takes the identity
  // that is current at the call, so a test enters or leaves one first. A request for the text size
  // dialog is only counted.
  std::unique_ptr<SettingsListModel> openMobileList() {
    SettingsServices services{.state = state(),
                              .ui = ui_,
                              .showTextSizeDialog = [this] { ++textSizeDialogs_; },
                              .home = home_,
                              .preferences = preferences(),
                              .clipboard = clipboard_,
                              .browser = browser_,
                              .clock = clock_,
                              .links = sorvaniHelpLinks(),
                              .rows = mobileSettingsRows};
    return std::make_unique<SettingsListModel>(std::move(services), state().current());
  }
  // "group:key" for every row, the switch rows marked "=on" or "=off".
  static QStringList layout(const SettingsListModel& list) {
    QStringList shown;
    for (const SettingsRow& row : list.rows()) {
      QString entry = QString::number(row.group) + QLatin1Char(':') + row.key;
      // A switch row carries its state, as in 2:prevent-screenshot=off; a row with another
      // trailing mark, or none, gets no suffix.
      if (row.trailing == QLatin1String("switch")) entry += row.on ? QStringLiteral("=on") : QStringLiteral("=off");
      shown.append(entry);
    }
    return shown;
  }
};

TEST_F(MobileSettings, CardsOfRowsWithAndWithoutAnIdentity) {
  // The number is the group a row belongs to. These rows are the same in both cases; an identity
  // adds rows to groups 1 and 2 and brings groups 6 and 7.
  const QStringList device{"1:lang", "1:text-size", "1:home-style", "1:theme"};
  const QStringList help{"3:clear-cache", "4:tutorial", "4:support-email", "5:user-agreement", "5:privacy-policy"};
  struct Case {
    const char* what;
    bool identity;
    QStringList rows;
  };
  const Case cases[] = {
      {"no identity", false, device + QStringList{"2:prevent-screenshot=off"} + help},
      {"an identity", true,
       device + QStringList{"1:identity-notifications", "2:prevent-screenshot=off", "2:identity-auto-accept=off"} +
           help + QStringList{"6:identity-note", "6:mnemonic", "6:move", "7:leave"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts without an identity, whatever the one before it entered.
    state().exitMaster();
    if (c.identity) enterIdentity(true);
    const auto list = openMobileList();
    EXPECT_EQ(layout(*list), c.rows);
    EXPECT_EQ(list->versionLine(), QStringLiteral("版本 2.12.21")) << "the version line stands in both";
  }
  // The last case left its identity entered, so this list has the leave and mnemonic rows that are
  // dereferenced below.
  const auto list = openMobileList();
  EXPECT_TRUE(row(*list, "leave")->destructive);
  EXPECT_EQ(row(*list, "leave")->trailing, QString()) << "the action card has no chevron";
  EXPECT_EQ(row(*list, "mnemonic")->trailing, QStringLiteral("chevron"));
}

TEST_F(MobileSettings, ValuesFollowThePreferencesAndTheIdentity) {
  enterIdentity(true);
  const auto list = openMobileList();
  EXPECT_EQ(valueOf(*list, "home-style"), QStringLiteral("经典"));
  EXPECT_EQ(valueOf(*list, "identity-note"), QStringLiteral("未设置"));
  EXPECT_EQ(row(*list, "support-email")->subtitle, QStringLiteral("举报、投诉、建议请发邮件"));
  EXPECT_EQ(valueOf(*list, "support-email"), sorvaniHelpLinks().supportEmail);
  EXPECT_EQ(row(*list, "prevent-screenshot")->subtitle, QStringLiteral("打开后，整个 App 不能截屏和录屏"));

  // The list is not built again: the same model has to pick up the change, here from the
  // preferences and below from the identity.
  display_.setHomeStyle(HomeStyle::accountBar);
  EXPECT_EQ(valueOf(*list, "home-style"), QStringLiteral("标签页")) << "the row follows the home style's counter";
  state().setMasterNote(*identity_, QStringLiteral("我的身份"));
  EXPECT_EQ(valueOf(*list, "identity-note"), QStringLiteral("我的身份"));
}

TEST_F(MobileSettings, SwitchRowsTurnOverOnATapAndFollowTheirSwitch) {
  enterIdentity(true);
  const auto list = openMobileList();
  // activate turns the switch to the opposite of its present state, while setSwitch names the
  // state wanted.
  list->activate("prevent-screenshot");
  EXPECT_TRUE(screen_.always()) << "a tap on the row turns the switch over";
  EXPECT_TRUE(row(*list, "prevent-screenshot")->on);
  list->setSwitch("prevent-screenshot", false);
  EXPECT_FALSE(screen_.always());

  list->setSwitch("identity-auto-accept", true);
  EXPECT_TRUE(identity_->autoAcceptFriends);
  list->activate("identity-auto-accept");
  EXPECT_FALSE(identity_->autoAcceptFriends);

  // A reference to the running count, so it also shows notifications sent after this line.
  // Auto-accept is already off at this point, from the activate above.
  const int& notifications = countNotifications();
  list->setSwitch("identity-auto-accept", false);
  list->setSwitch("mnemonic", true);
  EXPECT_EQ(notifications, 0) << "a switch already in place and a row without one write nothing";
  // No page has opened either, not even for mnemonic, whose row opens one on activate but not on
  // setSwitch.
  EXPECT_TRUE(home_.paneKey().isEmpty());
}

TEST_F(MobileSettings, RowsOpenTheirPagesUnderTheSettingsKey) {
  enterIdentity(true);
  const auto list = openMobileList();
  for (const char* key : {"lang", "home-style", "theme", "identity-notifications", "identity-note", "mnemonic", "move"}) {
    SCOPED_TRACE(key);
    list->activate(key);
    // The key is replaced and not extended: home-style after lang gives settings, home-style.
    EXPECT_EQ(home_.paneKeyParts(), (QStringList{"settings", key}));
  }
  list->activate("text-size");
  EXPECT_EQ(textSizeDialogs_, 1) << "the text size opens its sheet, not a page";
}

TEST_F(MobileSettings, TheHomeLayoutPageStoresOnlyAnotherStyle) {
  // newSettingsPage returns a bare pointer that the caller owns; pane is a typed view of the same
  // object. The cast gives null if the key brings another kind of model.
  std::unique_ptr<QObject> page(newSettingsPage(state(), preferences(), "home-style"));
  auto* pane = qobject_cast<ChoicePaneListModel*>(page.get());
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(pane->title(), QStringLiteral("界面样式"));
  ASSERT_EQ(pane->rowCount(), 2);
  EXPECT_EQ(pane->index(0).data(ChoicePaneListModel::LabelRole).toString(), QStringLiteral("经典"));
  EXPECT_EQ(pane->index(1).data(ChoicePaneListModel::LabelRole).toString(), QStringLiteral("标签页"));
  EXPECT_EQ(pane->selected(), 0);
  // Counts the change signals, because storing the same style a second time would not show in
  // homeStyle().
  int changes = 0;
  QObject::connect(&display_.homeStyleChanged(), &ChangeCounter::changed, [&] { ++changes; });
  pane->choose(0);
  EXPECT_EQ(changes, 0) << "the style in force is not stored again";
  pane->choose(1);
  EXPECT_EQ(display_.homeStyle(), HomeStyle::accountBar);
  EXPECT_EQ(pane->selected(), 1);
}

TEST_F(MobileSettings, TheIdentityNotificationPageHasFiveSwitchesEachForItsOwnField) {
  enterIdentity(false);
  std::unique_ptr<QObject> page(newSettingsPage(state(), preferences(), "identity-notifications"));
  auto* pane = qobject_cast<SwitchPaneListModel*>(page.get());
  ASSERT_NE(pane, nullptr);
  QStringList keys;
  for (const SwitchRow& row : pane->rows()) keys.append(row.key);
  EXPECT_EQ(keys, (QStringList{"identity-message-sound", "identity-other-account-sound", "identity-sent-sound",
                               "identity-call-ringtone", "identity-vibrate"}));
  EXPECT_EQ(pane->rows()[1].subtitle, QStringLiteral("不在前台的账号收到消息时也响"));
  // One switch goes off at a time while other fields are checked, which catches a key wired to the
  // wrong field.
  pane->toggle("identity-call-ringtone", false);
  EXPECT_FALSE(identity_->callRingtone);
  EXPECT_TRUE(identity_->messageVibrate);
  EXPECT_TRUE(identity_->messageSound);
  pane->toggle("identity-vibrate", false);
  EXPECT_FALSE(identity_->messageVibrate);
  // Row 4 is identity-vibrate, the last of the keys listed above; the model's own row has to
  // follow the write too.
  EXPECT_FALSE(pane->rows()[4].on);
  EXPECT_TRUE(identity_->sentSound);

  // Kept for the end, since it drops the identity that the pane above was made for.
  state().exitMaster();
  EXPECT_EQ(newSettingsPage(state(), preferences(), "identity-notifications"), nullptr) << "it needs an identity";
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::testing
