#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <optional>

#include "ui/ui_host.h"

// The one-field text question of the group pages (a name, an announcement,
// a reason), asked through the window's text dialog.
namespace velaro::app {

struct GroupTextDialogOptions {
  QString hint;
  QString initial;
  std::optional<int> max;  // counted in code points
  QString tooLong;         // the field's error past max
  bool allowEmpty = false;
  bool multiline = false;
};

// The text as typed (callers trim it), or none when cancelled.
QCoro::Task<std::optional<QString>> showGroupTextDialog(UiHost& ui, QString action, QString title,
                                                        GroupTextDialogOptions options = {});

}  // namespace velaro::app
