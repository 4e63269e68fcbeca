/*
 * Builds the settings lists, the settings pages and the editor for the identity's note. The
 * desktop and mobile lists share settingsList, which differs between them only in the row source
 * and in the flag given to the text size dialog. Each factory checks its dependencies first and
 * returns nullptr if one is missing.
 */
#include "root/application_root.h"

#include "l10n/localisation.h"
#include "mobile/settings/mobile_settings_rows.h"
#include "mobile/settings/note_edit_model.h"
#include "runtime/detached.h"
#include "screens/home/home_model.h"
#include "screens/kit/window_ui_host.h"
#include "screens/settings/settings_list_model.h"
#include "screens/settings/settings_pages.h"
#include "screens/settings/text_size_dialog_model.h"

namespace velaro::app {

SettingsListModel* ApplicationRoot::newSettingsList(QObject* home, QObject* page) { return settingsList(home, page, false); }

SettingsListModel* ApplicationRoot::newMobileSettings(QObject* home, QObject* page) { return settingsList(home, page, true); }

// Works on the master identity, so it needs neither a home nor a current account.
NoteEditModel* ApplicationRoot::newIdentityNoteEdit(QObject* page) {
  if (!state_ || !page) return nullptr;
  const MasterPtr identity = state_->master();
  if (!identity) return nullptr;
  // Lets the save callback capture the state rather than this. The callback also keeps its own
  // MasterPtr, so it writes to the identity the editor was opened for.
  AppState& state = *state_;
  return handTo(new NoteEditModel({.title = t(QStringLiteral("身份备注")),
                                   .initialText = identity->note,
                                   .hint = t(QStringLiteral("只在本机显示")),
                                   .save = [&state, identity](const QString& note) {
                                     state.setMasterNote(*identity, note);
                                   }}),
                page);
}

SettingsListModel* ApplicationRoot::settingsList(QObject* home, QObject* page, bool mobile) {
  auto* homeModel = qobject_cast<HomeModel*>(home);
  if (!state_ || !preferences_ || !homeModel || !page) return nullptr;
  // May be null, and the list is still built then; the check inside the callback makes the dialog
  // request do nothing.
  auto* windowUi = dynamic_cast<WindowUiHost*>(ui_);
  DisplayPreferences& display = preferences_->display;
  SettingsServices services{.state = *state_,
                            .ui = *ui_,
                            .showTextSizeDialog =
                                [windowUi, &display, mobile] {
                                  if (windowUi)
                                    startDetached(showTextSizeDialog(*windowUi, display, mobile),
                                                  QStringLiteral("the text size dialog"));
                                },
                            .home = *homeModel,
                            .preferences = *preferences_,
                            .clipboard = clipboard_,
                            .browser = browser_,
                            .clock = *clock_,
                            .links = sorvaniHelpLinks()};
  // Without this the field keeps its default, which is what the desktop list runs with.
  if (mobile) services.rows = mobileSettingsRows;
  return handTo(new SettingsListModel(std::move(services), state_->current()), page);
}

QObject* ApplicationRoot::newSettingsPage(const QString& name, QObject* page) {
  if (!state_ || !preferences_ || !page) return nullptr;
  // The app:: prefix is needed: inside this member the bare name would find the member itself and
  // hide the free function. An unrecognised name may come back as null, hence the test below.
  QObject* model = app::newSettingsPage(*state_, *preferences_, name);
  return model ? handTo(model, page) : nullptr;
}

}  // namespace velaro::app
