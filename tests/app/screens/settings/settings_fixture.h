/*
 * Wires a settings list to test doubles so a test can drive it and then read what it did. A test
 * usually calls enterIdentity, then openList, activates rows or awaits a flow, and checks the
 * doubles' records along with the rows read through keys, row and valueOf. The list and the test
 * share the same preference, UI, clipboard, browser and clock objects, so a value set on a member
 * directly can show up in an open list.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QList>
#include <QUrl>
#include <deque>
#include <memory>

#include "app/support/scripted_files.h"
#include "app_state_fixture.h"
#include "host_channels/host_channels.h"
#include "l10n/localisation.h"
#include "screens/home/home_model.h"
#include "screens/settings/settings_list_model.h"
#include "scripted_ui_host.h"

// The settings over a real application state: preferences in a temporary
// folder, a scripted UI host, an in-memory clipboard and a browser that
// answers from a script.
namespace velaro::app::testing {

// Records the addresses it is asked to open; fails while no answer is scripted.
class ScriptedBrowser final : public UrlLauncher {
 public:
  QCoro::Task<bool> openExternal(QUrl url) override {
    // Recorded before the answer is looked up, so failed tries count in opened as well.
    opened.append(url);
    bool answer = false;
    if (!answers.empty()) {
      answer = answers.front();
      answers.pop_front();
    }
    co_return answer;
  }
  std::deque<bool> answers;
  QList<QUrl> opened;
};

class SettingsTest : public AppStateTest {
 protected:
  // The language in force is process-wide and some tests switch it, so it is put back for the
  // tests that expect Chinese texts.
  ~SettingsTest() override { setCurrentLang(Lang::hans); }

  SettingsPreferences preferences() { return {language_, display_, screen_}; }

  std::unique_ptr<SettingsListModel> openList(AccountPtr account = nullptr) {
    SettingsServices services{.state = state(),
                              .ui = ui_,
                              .showTextSizeDialog = [this] { ++textSizeDialogs_; },
                              .home = home_,
                              .preferences = preferences(),
                              .clipboard = clipboard_,
                              .browser = browser_,
                              .clock = clock_,
                              .links = sorvaniHelpLinks()};
    return std::make_unique<SettingsListModel>(std::move(services), std::move(account));
  }

  // An identity made current, with one open account when asked.
  AccountPtr enterIdentity(bool withAccount) {
    identity_ = addIdentity(QStringLiteral("m1"));
    state().enterMaster(identity_);
    if (!withAccount) return nullptr;
    AccountPtr account = addAccount(*identity_, QStringLiteral("u1"));
    state().switchTo(account);
    return account;
  }

  // A cached file of the identity's, of that many bytes.
  void cacheFile(const QString& name, int bytes) {
    // The folder belongs to the identity, so enterIdentity has to run first: identity_ is null
    // until then.
    const QDir folder(state().store().blobDir(identity_->id));
    ASSERT_TRUE(QDir().mkpath(folder.path()));
    QFile file(folder.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(bytes, 'x'));
  }

  static QStringList keys(const SettingsListModel& list) {
    QStringList shown;
    for (const SettingsRow& row : list.rows()) shown.append(row.key);
    return shown;
  }
  static const SettingsRow* row(const SettingsListModel& list, const QString& key) {
    for (const SettingsRow& shown : list.rows()) {
      if (shown.key == key) return &shown;
    }
    return nullptr;
  }
  static QString valueOf(const SettingsListModel& list, const QString& key) {
    const SettingsRow* shown = row(list, key);
    // A marker instead of an empty string, because a row such as "notify" is present with an empty
    // value and must not look the same as an absent one.
    return shown ? shown->value : QStringLiteral("<missing>");
  }
  static QStringList selectedKeys(const SettingsListModel& list) {
    QStringList selected;
    for (const SettingsRow& shown : list.rows()) {
      if (shown.selected) selected.append(shown.key);
    }
    return selected;
  }

  // Members are built in this order and destroyed in reverse: the folder needs the directory's
  // path, and the preferences and screen_ need the folder, so each must stay below what it is
  // built from.
  QTemporaryDir preferenceDir_;
  PreferenceFolder folder_{preferenceDir_.path()};
  LanguagePreference language_{folder_};
  DisplayPreferences display_{folder_};
  NoHostChannels host_;
  SecureScreen screen_{folder_, host_};
  ScriptedUiHost ui_;
  HomeModel home_{state()};
  MemoryClipboard clipboard_;
  ScriptedBrowser browser_;
  int textSizeDialogs_ = 0;
  MasterPtr identity_;
};

}  // namespace velaro::app::testing
