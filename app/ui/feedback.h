#pragma once

#include <qcoro/qcorotask.h>

#include <exception>
#include <type_traits>

#include "ui/ui_host.h"

namespace velaro::app {

inline constexpr qint64 kSnackDefaultMs = 3000;

// The snack bar every screen uses for outcomes and failures: a text that
// names a network failure becomes the network text, the text is localised,
// the bar shown before is dismissed.
void showSnack(UiHost& ui, const QString& text, qint64 durationMs = kSnackDefaultMs);

// The confirm question: true confirmed, false cancelled, nullopt dismissed;
// callers act on true only.
QCoro::Task<std::optional<bool>> showConfirmDialog(UiHost& ui, ConfirmRequest request);

// A one-line text: the desktop text dialog with the action "保存", empty
// input allowed; nullopt when cancelled or dismissed.
QCoro::Task<std::optional<QString>> promptText(UiHost& ui, QString title, QString hint = {}, QString initial = {});

// Runs a task behind the blocking progress, which closes whether the task
// succeeds or fails; a failure passes on unchanged.
template <class T>
QCoro::Task<T> withProgress(UiHost& ui, QCoro::Task<T> task) {
  ui.beginProgress();
  try {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(task);
      ui.endProgress();
    } else {
      T value = co_await std::move(task);
      ui.endProgress();
      co_return value;
    }
  } catch (...) {
    ui.endProgress();
    throw;
  }
}

}  // namespace velaro::app
