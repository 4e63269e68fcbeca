/*
 * Builds the models behind the settings pages by filling option structs with closures that a
 * generic choice or switch list calls later. Choice pages translate between a row number and a
 * preference value through a fixed array; switch pages read booleans when their rows are built and
 * write each change through AppState or the screen protection. The closures copy
 * SettingsPreferences, but its members are references, so the copies still reach the application's
 * own objects, which must outlive the pages. newSettingsPage picks the builder from the page name
 * and is where a missing identity is turned away.
 */
#include "screens/settings/settings_pages.h"

#include "l10n/localisation.h"
#include "runtime/detached.h"
#include "screens/settings/setting_names.h"

namespace velaro::app {
namespace {

// Searches from the front, so the first match wins: a value in the third place gives 2. A value
// that is not in the array gives -1, which the pages pass on as their selected row.
template <class Value, std::size_t N>
int indexOf(const std::array<Value, N>& values, Value value) {
  for (std::size_t i = 0; i < N; ++i) {
    if (values[i] == value) return static_cast<int>(i);
  }
  return -1;
}

// These keys must stay above the NotifySwitch constants that copy them: objects at namespace scope
// in one file are initialised in the order they are defined.
const QString kNotifyMessage = QStringLiteral("identity-message-sound");
const QString kNotifyOtherAccount = QStringLiteral("identity-other-account-sound");
const QString kNotifySent = QStringLiteral("identity-sent-sound");

}  // namespace

// Row i stands for kAllLangs[i] in the keys, the labels, the selection and the choice alike, so
// all four must walk that same array. The row passed to choose must be a valid index, as the array
// access does not check it.
ChoicePaneListModel* newLanguagePane(SettingsPreferences preferences, QObject* parent) {
  QStringList keys;
  for (const Lang lang : kAllLangs) keys.append(langName(lang));
  return new ChoicePaneListModel(
      {.titleKey = QStringLiteral("语言"),
       .keys = keys,
       .labels =
           [] {
             QStringList names;
             // Each language is listed under its own native name, so the labels take no part in
             // translation.
             for (const Lang lang : kAllLangs) names.append(nativeName(lang));
             return names;
           },
       .selected = [preferences] { return indexOf(kAllLangs, preferences.shownLang()); },
       .choose = [preferences](int row) { preferences.setLang(kAllLangs[row]); },
       .watched = {&preferences.language.langChanged()}},
      parent);
}

// The keys are written out by hand and pair with kThemeModes by position only; reordering one
// without the other would put a key on the wrong mode. The language counter is watched beside the
// mode's because the labels are names looked up each time the closure runs.
ChoicePaneListModel* newThemePane(SettingsPreferences preferences, QObject* parent) {
  return new ChoicePaneListModel(
      {.titleKey = QStringLiteral("外观"),
       .keys = {QStringLiteral("system"), QStringLiteral("light"), QStringLiteral("dark")},
       .labels =
           [] {
             QStringList names;
             for (const ThemeMode mode : kThemeModes) names.append(themeModeName(mode));
             return names;
           },
       .selected = [preferences] { return indexOf(kThemeModes, preferences.display.themeMode()); },
       .choose = [preferences](int row) { preferences.display.setThemeMode(kThemeModes[row]); },
       .watched = {&preferences.display.themeModeChanged(), &preferences.language.langChanged()}},
      parent);
}

// As on the theme page, the two keys must keep the order of kHomeStyles, since a chosen row is
// used directly as an index into it.
ChoicePaneListModel* newHomeStylePane(SettingsPreferences preferences, QObject* parent) {
  return new ChoicePaneListModel(
      {.titleKey = QStringLiteral("界面样式"),
       .keys = {QStringLiteral("classic"), QStringLiteral("accountBar")},
       .labels =
           [] {
             QStringList names;
             for (const HomeStyle style : kHomeStyles) names.append(homeStyleName(style));
             return names;
           },
       .selected = [preferences] { return indexOf(kHomeStyles, preferences.display.homeStyle()); },
       .choose = [preferences](int row) { preferences.display.setHomeStyle(kHomeStyles[row]); },
       .watched = {&preferences.display.homeStyleChanged(), &preferences.language.langChanged()}},
      parent);
}

namespace {

// One of the identity's notification switches: its field and how to set it alone.
struct NotifySwitch {
  QString key;
  // Source text in UTF-8, kept untranslated here: the constants below are created at program
  // start, and t() is applied only when the rows are built.
  const char* title;
  // Null when the switch has no second line; the row then gets an empty string.
  const char* subtitle;
  // Read side: a pointer to member, applied to the identity at each rebuild to get the switch's
  // position.
  bool models::MasterAccount::* field;
  // Write side: the matching member of the change set. It must name the same setting as the field
  // above, or a switch would show one setting and change another.
  std::optional<bool> AppState::NotifySwitches::* change;
};

const NotifySwitch kMessageSound{kNotifyMessage, "消息提示音", nullptr, &models::MasterAccount::messageSound,
                                 &AppState::NotifySwitches::messageSound};
const NotifySwitch kSentSound{kNotifySent, "发消息提示音", nullptr, &models::MasterAccount::sentSound,
                              &AppState::NotifySwitches::sentSound};
const NotifySwitch kRingtone{QStringLiteral("identity-call-ringtone"), "语音和视频通话来电铃声", nullptr,
                             &models::MasterAccount::callRingtone, &AppState::NotifySwitches::callRingtone};
const NotifySwitch kVibrate{QStringLiteral("identity-vibrate"), "震动", nullptr, &models::MasterAccount::messageVibrate,
                            &AppState::NotifySwitches::messageVibrate};

// Both closures hold their own copies of the identity handle and the switch list, while the state
// is held by reference and must outlive the model. The identity must not be null, as it is
// dereferenced without a test. No counter is watched: the model already rebuilds on each
// notification of the state.
SwitchPaneListModel* newSwitchesPane(AppState& state, MasterPtr identity, QList<NotifySwitch> switches,
                                     QObject* parent) {
  return new SwitchPaneListModel(
      state,
      {.titleKey = QStringLiteral("通知||设置"),
       .rows =
           [identity, switches] {
             QList<SwitchRow> rows;
             for (const NotifySwitch& row : switches) {
               // The position is read from the identity on each call rather than stored with the
               // switch. For kSentSound the last expression reads identity->sentSound.
               rows.append({row.key, t(QString::fromUtf8(row.title)),
                            row.subtitle ? t(QString::fromUtf8(row.subtitle)) : QString(), (*identity).*row.field});
             }
             return rows;
           },
       .set =
           [&state, identity, switches](const QString& key, bool on) {
             for (const NotifySwitch& row : switches) {
               if (row.key != key) continue;
               // A fresh change set for the one switch moved. Turning on "identity-sent-sound"
               // fills only sentSound with true; the other optionals stay empty, so the rest of
               // the switches are not part of the change.
               AppState::NotifySwitches change;
               change.*row.change = on;
               state.setMasterNotify(*identity, change);
             }
           },
       .watched = {}},
      parent);
}

}  // namespace

SwitchPaneListModel* newNotifyPane(AppState& state, MasterPtr identity, QObject* parent) {
  // Made locally because the two notification pages differ in this switch's subtitle: none here,
  // an explanatory line on the other page. The key and both member pointers are the same.
  const NotifySwitch otherAccount{kNotifyOtherAccount, "其他账号的消息提示音", nullptr,
                                  &models::MasterAccount::otherAccountSound, &AppState::NotifySwitches::otherAccountSound};
  return newSwitchesPane(state, std::move(identity), {kMessageSound, otherAccount, kSentSound}, parent);
}

SwitchPaneListModel* newIdentityNotifyPane(AppState& state, MasterPtr identity, QObject* parent) {
  const NotifySwitch otherAccount{kNotifyOtherAccount, "其他账号的消息提示音", "不在前台的账号收到消息时也响",
                                  &models::MasterAccount::otherAccountSound, &AppState::NotifySwitches::otherAccountSound};
  return newSwitchesPane(state, std::move(identity), {kMessageSound, otherAccount, kSentSound, kRingtone, kVibrate},
                         parent);
}

// Unlike the notification pages, this one accepts a null identity and then shows only the screen
// protection row.
SwitchPaneListModel* newPrivacyPane(AppState& state, SettingsPreferences preferences, MasterPtr identity,
                                QObject* parent) {
  return new SwitchPaneListModel(
      state,
      {.titleKey = QStringLiteral("隐私"),
       .rows =
           [preferences, identity] {
             // A refusal counts only while protection is switched on: with always() false and
             // refused() true the row keeps its ordinary note.
             const bool refused = preferences.screen.always() && preferences.screen.refused();
             QList<SwitchRow> rows{{kPreventScreenshotKey, t(QStringLiteral("防止截屏")), preventScreenshotNote(refused),
                                    preferences.screen.always()}};
             if (identity) {
               rows.append({kAutoAcceptKey, t(QStringLiteral("自动通过好友申请")),
                            t(QStringLiteral("打开后，收到的好友申请直接同意")), identity->autoAcceptFriends});
             }
             return rows;
           },
       .set =
           [&state, preferences, identity](const QString& key, bool on) {
             if (key == kPreventScreenshotKey) {
               // setAlways returns a task that is started without waiting for it, so the switch's
               // new position is not set here. The row catches up when the watched screen counter
               // changes and the rows are read again.
               startDetached(preferences.screen.setAlways(on), QStringLiteral("screen protection"));
             } else if (key == kAutoAcceptKey && identity) {
               // The identity is tested again beside the key because the call dereferences it.
               state.setAutoAcceptFriends(*identity, on);
             }
           },
       .watched = {&preferences.screen.changed()}},
      parent);
}

// The return type is QObject because choice and switch pages are different classes. A page keeps
// the identity handle that state.master() gave when the page was made.
QObject* newSettingsPage(AppState& state, SettingsPreferences preferences, const QString& name, QObject* parent) {
  if (name == QLatin1String("lang")) return newLanguagePane(preferences, parent);
  if (name == QLatin1String("theme")) return newThemePane(preferences, parent);
  if (name == QLatin1String("home-style")) return newHomeStylePane(preferences, parent);
  // The identity is checked before the builder runs, since its row closure dereferences it as soon
  // as the model is constructed.
  if (name == QLatin1String("notify")) return state.master() ? newNotifyPane(state, state.master(), parent) : nullptr;
  if (name == QLatin1String("identity-notifications"))
    return state.master() ? newIdentityNotifyPane(state, state.master(), parent) : nullptr;
  if (name == QLatin1String("privacy-settings")) return newPrivacyPane(state, preferences, state.master(), parent);
  return nullptr;
}

}  // namespace velaro::app
