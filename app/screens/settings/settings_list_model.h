#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <functional>
#include <optional>

#include "screens/home/home_model.h"
#include "screens/settings/help_links.h"
#include "screens/settings/settings_preferences.h"
#include "screens/settings/settings_rows.h"
#include "state/app_state.h"
#include "state/state_subscription.h"
#include "ui/clipboard.h"
#include "ui/keyed_list_model.h"
#include "ui/ui_host.h"

namespace velaro::app {

// What the settings list and its pages work with; all of it outlives them.
struct SettingsServices {
  AppState& state;
  UiHost& ui;
  // Opens the text size dialog.
  std::function<void()> showTextSizeDialog;
  HomeModel& home;
  SettingsPreferences preferences;
  Clipboard& clipboard;
  UrlLauncher& browser;
  Clock& clock;
  HelpLinks links;
  // The rows the list shows: the desktop column's, or the phone's page.
  std::function<QList<SettingsRow>(const SettingsRowInputs&)> rows = settingsRows;
};

// The settings section's list column, made for the current sub-account (or
// none): its rows follow the state, the language, the text size, the theme
// mode and the pane's key; rows with a page open it in the pane, the others
// act at once or ask first. The cache size is measured when the list is made
// and again after each clearing.
class SettingsListModel : public KeyedListModel {
  Q_OBJECT
  Q_PROPERTY(QString title READ title NOTIFY languageChanged)
  Q_PROPERTY(QString versionLine READ versionLine NOTIFY languageChanged)

 public:
  enum Role {
    KeyRole = Qt::UserRole + 1,  // the row's name
    KindRole,                    // "account", "item" or "divider"
    IconRole,                    // the name of the row's drawn icon
    TitleRole,                   // the localised title
    SubtitleRole,                // the account row's note
    ValueRole,                   // the text at the right end, or empty
    SelectedRole,                // bool: the row's page is the one in the pane
    DestructiveRole,             // bool: drawn in the error colour
    AvatarRole,                  // the account row's avatar (see avatarMap)
    GroupRole,                   // the phone's card of the row
    TrailingRole,                // the phone's row end: "chevron" or "switch"
    OnRole,                      // bool: a switch row's position
  };
  Q_ENUM(Role)

  SettingsListModel(SettingsServices services, AccountPtr account, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  QString title() const;
  // "版本 2.12.21".
  QString versionLine() const;
  const QList<SettingsRow>& rows() const { return rows_; }
  std::optional<qint64> cacheBytes() const { return cacheBytes_; }

  // A click on the row of that key; on a switch row it turns the switch over.
  Q_INVOKABLE void activate(const QString& key);
  // A switch row's switch moved.
  Q_INVOKABLE void setSwitch(const QString& key, bool on);
  // The account row's QR button.
  Q_INVOKABLE void openQr();

  // The flows behind the rows, awaitable for tests.
  QCoro::Task<void> editNote();
  QCoro::Task<void> leaveIdentity();
  QCoro::Task<void> clearCache();
  QCoro::Task<void> measureCache();

 signals:
  void languageChanged();

 private:
  void rebuild();
  void openPage(const QString& name);

  SettingsServices services_;
  AccountPtr account_;
  QList<SettingsRow> rows_;
  std::optional<qint64> cacheBytes_;
  // Last: they call back into the members above.
  StateSubscription subscription_;
};

}  // namespace velaro::app
