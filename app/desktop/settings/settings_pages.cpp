/*
 * Builds the settings panes, each a generic list model filled with callbacks. Labels and states
 * are read through lambdas when the model asks, and a choice or switch goes back through another
 * lambda to the preferences or the state. The watched signals name the changes a pane depends on.
 * newSettingsPage is the entry that picks a pane by name.
 */
#include "desktop/settings/settings_pages.h"

#include "desktop/settings/setting_names.h"
#include "l10n/localisation.h"
#include "runtime/detached.h"

namespace velaro::app {
namespace {

// Gives the position of a value, or -1 when the array lacks it. Rows follow the array order, so
// with system, light and dark the value dark gives row 2.
template <class Value, std::size_t N>
int indexOf(const std::array<Value, N>& values, Value value) {
  for (std::size_t i = 0; i < N; ++i) {
    if (values[i] == value) return static_cast<int>(i);
  }
  return -1;
}

// These keys tie a row to its setter: the rows lambda hands them out and the set lambda compares
// against them, so both must use the same constant.
const QString kNotifyMessage = QStringLiteral("identity-message-sound");
const QString kNotifyOtherAccount = QStringLiteral("identity-other-account-sound");
const QString kNotifySent = QStringLiteral("identity-sent-sound");
const QString kPreventScreenshot = QStringLiteral("prevent-screenshot");
const QString kAutoAccept = QStringLiteral("identity-auto-accept");

}  // namespace

// The row number is the only link between keys, labels, selected and choose. All four go through
// kAllLangs in order, so sorting one of them alone would select the wrong language. The lambdas
// hold preferences by value because they are called after this function has returned.
ChoicePaneListModel* newLanguagePane(SettingsPreferences preferences, QObject* parent) {
  QStringList keys;
  for (const Lang lang : kAllLangs) keys.append(langName(lang));
  return new ChoicePaneListModel(
      {.titleKey = QStringLiteral("语言"),
       .keys = keys,
       .labels =
           [] {
             QStringList names;
             for (const Lang lang : kAllLangs) names.append(nativeName(lang));
             return names;
           },
       .selected = [preferences] { return indexOf(kAllLangs, preferences.shownLang()); },
       .choose = [preferences](int row) { preferences.setLang(kAllLangs[row]); },
       .watched = {&preferences.language.langChanged()}},
      parent);
}

ChoicePaneListModel* newThemePane(SettingsPreferences preferences, QObject* parent) {
  return new ChoicePaneListModel(
      {.titleKey = QStringLiteral("外观"),
       .keys = {QStringLiteral("system"), QStringLiteral("light"), QStringLiteral("dark")},
       .labels =
           [] {
             // Follows kThemeModes, and the literal keys above must keep that same order: row 1 is
             // light in the keys, the labels and the setter. The names are translated, which is
             // why this pane also watches the language.
             QStringList names;
             for (const ThemeMode mode : kThemeModes) names.append(themeModeName(mode));
             return names;
           },
       .selected = [preferences] { return indexOf(kThemeModes, preferences.display.themeMode()); },
       .choose = [preferences](int row) { preferences.display.setThemeMode(kThemeModes[row]); },
       .watched = {&preferences.display.themeModeChanged(), &preferences.language.langChanged()}},
      parent);
}

SwitchPaneListModel* newNotifyPane(AppState& state, MasterPtr identity, QObject* parent) {
  return new SwitchPaneListModel(
      state,
      {.titleKey = QStringLiteral("通知||设置"),
       .rows =
           [identity] {
             // The lambda holds the identity pointer, so the switch values are read afresh from
             // that identity each time.
             return QList<SwitchRow>{
                 {kNotifyMessage, t(QStringLiteral("消息提示音")), {}, identity->messageSound},
                 {kNotifyOtherAccount, t(QStringLiteral("其他账号的消息提示音")), {}, identity->otherAccountSound},
                 {kNotifySent, t(QStringLiteral("发消息提示音")), {}, identity->sentSound},
             };
           },
       .set =
           [&state, identity](const QString& key, bool on) {
             // One key arrives per call, so at most one field is set and the others keep their
             // defaults. Switching the sent sound off sets only sentSound, to false.
             AppState::NotifySwitches switches;
             if (key == kNotifyMessage) switches.messageSound = on;
             if (key == kNotifyOtherAccount) switches.otherAccountSound = on;
             if (key == kNotifySent) switches.sentSound = on;
             state.setMasterNotify(*identity, switches);
           },
       .watched = {}},
      parent);
}

SwitchPaneListModel* newPrivacyPane(AppState& state, SettingsPreferences preferences, MasterPtr identity,
                                QObject* parent) {
  return new SwitchPaneListModel(
      state,
      {.titleKey = QStringLiteral("隐私"),
       .rows =
           [preferences, identity] {
             // The warning needs both: protection switched on and refused by the desktop. While it
             // is switched off, the normal description stays.
             const bool refused = preferences.screen.always() && preferences.screen.refused();
             QList<SwitchRow> rows{{kPreventScreenshot, t(QStringLiteral("防止截屏")),
                                    refused ? t(QStringLiteral("这台电脑的桌面不能防止截屏，截屏和录屏不受限制"))
                                            : t(QStringLiteral("打开后，整个 App 不能截屏和录屏")),
                                    preferences.screen.always()}};
             // Without an identity the pane still works, but shows the screenshot switch alone.
             if (identity) {
               rows.append({kAutoAccept, t(QStringLiteral("自动通过好友申请")),
                            t(QStringLiteral("打开后，收到的好友申请直接同意")), identity->autoAcceptFriends});
             }
             return rows;
           },
       .set =
           [&state, preferences, identity](const QString& key, bool on) {
             if (key == kPreventScreenshot) {
               // setAlways is a task and this callback cannot wait for it, so it runs detached;
               // the row follows through the watched signal.
               startDetached(preferences.screen.setAlways(on), QStringLiteral("screen protection"));
             } else if (key == kAutoAccept && identity) {
               // The identity is tested again since the pane can exist without one.
               state.setAutoAcceptFriends(*identity, on);
             }
           },
       .watched = {&preferences.screen.changed()}},
      parent);
}

// Returns a new model owned by parent in the usual Qt way, or nullptr for an unknown name, so
// callers must check the result.
QObject* newSettingsPage(AppState& state, SettingsPreferences preferences, const QString& name, QObject* parent) {
  if (name == QLatin1String("lang")) return newLanguagePane(preferences, parent);
  if (name == QLatin1String("theme")) return newThemePane(preferences, parent);
  // The notification pane reads the identity without a test, so it is not built when there is no
  // master. The privacy pane accepts a null one.
  if (name == QLatin1String("notify")) return state.master() ? newNotifyPane(state, state.master(), parent) : nullptr;
  if (name == QLatin1String("privacy-settings")) return newPrivacyPane(state, preferences, state.master(), parent);
  return nullptr;
}

}  // namespace velaro::app
