/*
 * Builds the models of the settings list and of single settings pages and passes each to handTo
 * with its page. Both methods return null while the state, the preferences or the page is absent.
 */
#include "desktop/application_root.h"

#include "desktop/desktop_ui_host.h"
#include "desktop/home/home_model.h"
#include "desktop/settings/settings_list_model.h"
#include "desktop/settings/settings_pages.h"
#include "desktop/settings/text_size_dialog_model.h"
#include "runtime/detached.h"

namespace velaro::app {

QObject* ApplicationRoot::newSettingsList(QObject* home, QObject* page) {
  auto* homeModel = qobject_cast<HomeModel*>(home);
  if (!state_ || !preferences_ || !homeModel || !page) return nullptr;
  // Null when the host is not the desktop one; the list is still built then, and its text size
  // callback does nothing.
  auto* desktop = dynamic_cast<DesktopUiHost*>(ui_);
  // The callback below holds this by reference and can run long after this method returns, so the
  // preferences must outlive the list model.
  DisplayPreferences& display = preferences_->display;
  SettingsServices services{.state = *state_,
                            .ui = *ui_,
                            .showTextSizeDialog =
                                [desktop, &display] {
                                  if (desktop)
                                    startDetached(showTextSizeDialog(*desktop, display),
                                                  QStringLiteral("the text size dialog"));
                                },
                            .home = *homeModel,
                            .preferences = *preferences_,
                            .clipboard = clipboard_,
                            .browser = browser_,
                            .clock = *clock_,
                            .links = sorvaniHelpLinks()};
  return handTo(new SettingsListModel(std::move(services), state_->current()), page);
}

QObject* ApplicationRoot::newSettingsPage(const QString& name, QObject* page) {
  if (!state_ || !preferences_ || !page) return nullptr;
  // The app:: qualifier is needed: the bare name would find this method instead of the free
  // function.
  QObject* model = app::newSettingsPage(*state_, *preferences_, name);
  return model ? handTo(model, page) : nullptr;
}

}  // namespace velaro::app
