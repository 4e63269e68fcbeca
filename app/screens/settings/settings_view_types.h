#pragma once

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

#include "screens/settings/choice_pane_list_model.h"
#include "screens/settings/settings_list_model.h"
#include "screens/settings/switch_pane_list_model.h"

// The settings list and pages' view models as types of the module (see
// view_model_types.h); QML never makes one.
namespace velaro::app::settings_view_types {

struct SettingsList {
  Q_GADGET
  QML_FOREIGN(velaro::app::SettingsListModel)
  QML_NAMED_ELEMENT(SettingsListModel)
  QML_UNCREATABLE("made by the application root for the column")
};

struct ChoicePaneList {
  Q_GADGET
  QML_FOREIGN(velaro::app::ChoicePaneListModel)
  QML_NAMED_ELEMENT(ChoicePaneListModel)
  QML_UNCREATABLE("made by the settings for the page")
};

struct SwitchPaneList {
  Q_GADGET
  QML_FOREIGN(velaro::app::SwitchPaneListModel)
  QML_NAMED_ELEMENT(SwitchPaneListModel)
  QML_UNCREATABLE("made by the settings for the page")
};

}  // namespace velaro::app::settings_view_types
