#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

#include "models/accounts.h"
#include "preferences/display_preferences.h"
#include "screens/home/pane_key.h"

namespace velaro::app {

// One row of the settings list. The keys are the names of the pages the
// rows open ("lang", "theme", ...), and fixed names for the others.
struct SettingsRow {
  QString key;
  QString kind;  // "account", "item" or "divider"
  QString icon;  // the name of its drawn icon
  QString title;
  QString subtitle;  // the account row's note
  QString value;     // shown at the right end; empty for none
  bool selected = false;
  bool destructive = false;
  QVariantMap avatar;  // the account row's avatar sources
  // The phone's list: the card the row stands in, and what ends the row:
  // "chevron", or "switch" with its position in `on`.
  int group = 0;
  QString trailing;
  bool on = false;
  bool operator==(const SettingsRow&) const = default;
};

// What the rows show.
struct SettingsRowInputs {
  const models::SubAccount* account = nullptr;
  const models::MasterAccount* identity = nullptr;
  QString languageName;
  TextSize textSize = TextSize::standard;
  ThemeMode themeMode = ThemeMode::system;
  HomeStyle homeStyle = HomeStyle::classic;
  bool screenProtection = false;
  bool screenRefused = false;  // the platform could not protect the screen
  std::optional<qint64> cacheBytes;  // none until measured
  QString supportEmail;
  PaneKey paneKey;
};

// The rows top to bottom: the account and its divider with a sub-account,
// the identity's rows with a current identity, the others always.
QList<SettingsRow> settingsRows(const SettingsRowInputs& inputs);

}  // namespace velaro::app
