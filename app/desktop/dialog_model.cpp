/*
 * Closes an open dialog, storing its result before closed() goes out; repeated calls do nothing.
 */
#include "desktop/dialog_model.h"

namespace velaro::app {

void DialogModel::finish(std::optional<QVariant> result) {
  if (!open_) return;
  open_ = false;
  result_ = std::move(result);
  emit closed();
}

}  // namespace velaro::app

#include "moc_dialog_model.cpp"
