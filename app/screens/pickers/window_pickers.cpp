/*
 * Opens the picker dialogs through the window host and turns the untyped result of each into the
 * type its caller expects.
 */
#include "screens/pickers/window_pickers.h"

#include "screens/pickers/choose_one_model.h"

namespace velaro::app {

QCoro::Task<std::optional<QStringList>> showPicker(WindowUiHost& ui, PickerRequest request) {
  const std::optional<QVariant> result = co_await ui.show(new PickerModel(std::move(request), &ui));
  // No result means closed without an answer, which callers can tell apart from an empty list of
  // ids.
  if (!result) co_return std::nullopt;
  co_return result->toStringList();
}

QCoro::Task<std::optional<QString>> showChooseOne(WindowUiHost& ui, QList<PickItem> items, QString title,
                                                  bool asSheet) {
  auto* dialog = new ChooseOneModel(std::move(items), std::move(title), &ui);
  if (asSheet) dialog->showAsSheet();
  const std::optional<QVariant> result = co_await ui.show(dialog);
  if (!result) co_return std::nullopt;
  co_return result->toString();
}

}  // namespace velaro::app
