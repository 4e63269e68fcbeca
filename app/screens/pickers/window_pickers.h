#pragma once

#include <qcoro/qcorotask.h>

#include <QStringList>
#include <optional>

#include "desktop/desktop_ui_host.h"
#include "desktop/pickers/picker_model.h"

namespace velaro::app {

// The ticked ids in ticking order; none when closed or cancelled.
QCoro::Task<std::optional<QStringList>> showDesktopPicker(DesktopUiHost& ui, PickerRequest request);
// The chosen item's id; none when closed.
QCoro::Task<std::optional<QString>> showDesktopChooseOne(DesktopUiHost& ui, QList<PickItem> items, QString title);

}  // namespace velaro::app
