#pragma once

#include <qcoro/qcorotask.h>

#include <QStringList>
#include <optional>

#include "screens/kit/window_ui_host.h"
#include "screens/pickers/picker_model.h"

namespace velaro::app {

// The ticked ids in ticking order; none when closed or cancelled.
QCoro::Task<std::optional<QStringList>> showPicker(WindowUiHost& ui, PickerRequest request);
// The chosen item's id; none when closed. asSheet: the phone's sheet.
QCoro::Task<std::optional<QString>> showChooseOne(WindowUiHost& ui, QList<PickItem> items, QString title,
                                                  bool asSheet = false);

}  // namespace velaro::app
